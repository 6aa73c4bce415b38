// The input engine inside the session tap, where the system disables a tap whose callback is
// slow. Targets: a key or wheel event through the whole callback under 300 ns with the default
// configuration plus 30 application profiles of 20 rules, shown beside a pass-through callback
// that copies the event and returns it; no heap allocation on the key, modifier and wheel paths
// once warm (counted here; the program fails when there is one); an application switch under
// 50 µs of the main thread; and the mean cost per event of a recorded mix of 10,000 events, where
// 0.5 µs per event is 0.05 % of one core at 1000 events per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/InputEngine.h"

// --- Counting every heap allocation of the program ------------------------------------------

namespace {
std::atomic<std::size_t> gAllocations{0};
std::atomic<int> gFailures{0};

void* allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace tarnwick {
namespace {

constexpr std::int32_t kFirstPID = 500;
constexpr int kProfiles = 30;
constexpr int kRulesPerProfile = 20;
constexpr std::uint16_t kLeftControl = 59;

std::string bundleOf(int i) { return "com.example.app" + std::to_string(i); }

// The default configuration with 30 application profiles of 20 rules each (Control+Option+key to
// Command+key), and the mouse options on: classic vertical direction, 3 lines per step.
Configuration benchConfiguration() {
  Configuration config;
  static const std::uint16_t letters[kRulesPerProfile] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38,
                                                          40, 37, 46, 45, 31, 35, 12, 15, 1,  17};
  for (int app = 0; app < kProfiles; ++app) {
    AppKeyboardProfile profile;
    for (int i = 0; i < kRulesPerProfile; ++i) {
      Mapping rule;
      rule.id = "app" + std::to_string(app) + ".rule" + std::to_string(i);
      rule.title = rule.id;
      rule.input = {letters[i], {Modifiers::control, Modifiers::option}};
      rule.output = Shortcut{letters[i], Modifiers::command};
      profile.rules.push_back(rule);
    }
    config.setAppProfile(bundleOf(app), profile);
  }
  MouseOptions mouse;
  mouse.enabled = true;
  config.setMouse(mouse);
  return config;
}

// The simulated world runs every executor on one thread, so the window switcher's rescan of the
// window list, which the system runs in the background, would count as part of an application
// switch. This scheduler adds up the time spent in main-thread tasks alone.
class MainThreadTimer final : public Scheduler {
 public:
  explicit MainThreadTimer(ManualScheduler& inner) : inner_(inner), main_(inner.main(), spent) {}

  TimePoint now() const override { return inner_.now(); }
  Executor& main() override { return main_; }
  Executor& queue(const std::string& label) override { return inner_.queue(label); }
  Executor& background() override { return inner_.background(); }
  bool pause(Duration duration) override { return inner_.pause(duration); }
  bool isMainThread() const override { return inner_.isMainThread(); }
  void shutdown() override { inner_.shutdown(); }
  bool isShutDown() const override { return inner_.isShutDown(); }

  // Time spent in main-thread tasks so far.
  std::chrono::duration<double, std::micro> spent{0};

 private:
  class TimedExecutor final : public Executor {
   public:
    TimedExecutor(Executor& inner, std::chrono::duration<double, std::micro>& spent)
        : inner_(inner), spent_(spent) {}
    TaskHandle post(Task task) override { return inner_.post(timed(std::move(task))); }
    TaskHandle postAfter(Duration delay, Task task) override {
      return inner_.postAfter(delay, timed(std::move(task)));
    }
    TaskHandle postRepeating(Duration interval, Task task) override {
      return inner_.postRepeating(interval, timed(std::move(task)));
    }

   private:
    Task timed(Task task) {
      return [this, task = std::move(task)] {
        const auto start = std::chrono::steady_clock::now();
        task();
        spent_ += std::chrono::steady_clock::now() - start;
      };
    }
    Executor& inner_;
    std::chrono::duration<double, std::micro>& spent_;
  };

  ManualScheduler& inner_;
  TimedExecutor main_;
};

// A world with 30 applications, a PC keyboard and the engine's tap running; the front
// application has a profile.
struct World {
  World() {
    for (int i = 0; i < kProfiles; ++i) {
      desktop.addApplication(
          {.pid = kFirstPID + i, .bundleIdentifier = bundleOf(i), .name = bundleOf(i)});
    }
    desktop.setFrontApplication(kFirstPID + 7);
    SimKeyboard pc;
    pc.name = "PC Keyboard";
    pc.vendorID = 0x46D;
    keyboard = desktop.addKeyboard(pc);
    engine.setConfig(benchConfiguration());
    engine.start();
    scheduler.runUntilIdle();
    engineTap = desktop.eventTaps().taps().at(0).id;
    passThrough = desktop.eventTaps().create(TapLocation::session, TapPlacement::tailAppend,
                                             TapOptions::filter, ~EventMask{0},
                                             [](EventTapProxy&, std::uint32_t, Event& event) {
                                               Event copy = event;
                                               return TapAnswer::replace(copy);
                                             });
    passThroughSource = passThrough->createRunLoopSource();
    passThroughSource->addToMainRunLoop();
    // The last session tap; the taps of the front application come after the session's.
    for (const auto& tap : desktop.eventTaps().taps()) {
      if (!tap.pid) passThroughTap = tap.id;
    }
  }

  // A key event as the PC keyboard sends it.
  Event key(std::uint32_t type, std::uint16_t code, std::uint64_t flags) const {
    Event event(type);
    event.setFlags(flags);
    event.setTimestamp(1'000'000);
    event.setIntegerField(EventField::keyboardKeycode, code);
    event.setIntegerField(EventField::keyboardType, 40);
    event.setIntegerField(EventField::senderID, static_cast<std::int64_t>(keyboard + 2));
    return event;
  }

  ManualScheduler scheduler;
  MainThreadTimer mainThread{scheduler};
  SimDesktop desktop{mainThread};
  std::uint64_t keyboard = 0;
  InputEngine engine{desktop.platform()};
  std::uint64_t engineTap = 0;
  std::unique_ptr<EventTap> passThrough;
  std::unique_ptr<RunLoopSource> passThroughSource;
  std::uint64_t passThroughTap = 0;
};

// Nanoseconds per event of handing `events` in turn to one tap, best of five rounds.
double nanosecondsPerEvent(World& world, std::uint64_t tap, const std::vector<Event>& events,
                           int rounds = 20000) {
  double best = 1e300;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
      for (const Event& original : events) {
        Event event = original;
        auto answer = world.desktop.eventTaps().callTap(tap, event);
        benchmark::DoNotOptimize(answer);
      }
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    best = std::min(
        best, spent.count() / (static_cast<double>(rounds) * static_cast<double>(events.size())));
  }
  return best;
}

// Runs `events` in turn through the engine's tap as the benchmark's body, after a warm-up, and
// reports the heap allocations of the measured loop, the pass-through cost and the ratio.
void measurePath(benchmark::State& state, World& world, const std::vector<Event>& events) {
  for (int warm = 0; warm < 1000; ++warm) {
    for (const Event& original : events) {
      Event event = original;
      auto answer = world.desktop.eventTaps().callTap(world.engineTap, event);
      benchmark::DoNotOptimize(answer);
    }
  }
  const std::size_t before = gAllocations.load();
  std::size_t i = 0;
  for (auto _ : state) {
    Event event = events[i];
    auto answer = world.desktop.eventTaps().callTap(world.engineTap, event);
    benchmark::DoNotOptimize(answer);
    if (++i == events.size()) i = 0;
  }
  const std::size_t allocations = gAllocations.load() - before;
  // Whole rounds of the sequence for the ratio, so that every press meets its release.
  const double pass = nanosecondsPerEvent(world, world.passThroughTap, events, 2000);
  const double engine = nanosecondsPerEvent(world, world.engineTap, events, 2000);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["engine_ns"] = engine;
  state.counters["pass_through_ns"] = pass;
  state.counters["ratio"] = engine / pass;
  if (allocations != 0) {
    gFailures.fetch_add(1);
    state.SkipWithError(("the path allocated " + std::to_string(allocations) + " times").c_str());
  }
}

// Control+C remapped to Command+C, pressed and released: attribution, translation, resolution
// and replacement.
void BM_RemappedKey(benchmark::State& state) {
  World world;
  measurePath(state, world,
              {world.key(EventType::keyDown, 8, EventFlag::control | 0x1),
               world.key(EventType::keyUp, 8, EventFlag::control | 0x1)});
}
BENCHMARK(BM_RemappedKey);

// A letter without modifiers: no rule matches, so every rule of the front application is read.
void BM_UnmappedKey(benchmark::State& state) {
  World world;
  measurePath(state, world,
              {world.key(EventType::keyDown, 0, 0), world.key(EventType::keyUp, 0, 0)});
}
BENCHMARK(BM_UnmappedKey);

// Left Control pressed and released with Control and Command swapped.
void BM_SwappedModifier(benchmark::State& state) {
  World world;
  Configuration config = benchConfiguration();
  ModifierLayout layout;
  layout.assign(ModifierKey::control, ModifierKey::command);
  config.modifierLayout = layout;
  world.engine.setConfig(config);
  measurePath(state, world,
              {world.key(EventType::flagsChanged, kLeftControl, EventFlag::control | 0x1),
               world.key(EventType::flagsChanged, kLeftControl, 0)});
}
BENCHMARK(BM_SwappedModifier);

// One wheel notch, reversed and set to 3 lines.
void BM_Wheel(benchmark::State& state) {
  World world;
  Event wheel(EventType::scrollWheel);
  wheel.setIntegerField(EventField::scrollDeltaAxis1, -1);
  wheel.setDoubleField(EventField::scrollFixedPtDeltaAxis1, -1);
  wheel.setIntegerField(EventField::scrollPointDeltaAxis1, -10);
  wheel.setIntegerField(178, -1);
  wheel.setDoubleField(176, -1);
  measurePath(state, world, {wheel});
}
BENCHMARK(BM_Wheel);

// The front application changes between two applications with profiles: the engine hears of
// the activation, resolves the configuration for it again and moves the per-application tap and
// the switcher's tracking to it. The time is that of the main thread; `with_background_us` adds
// the switcher's rescan of the window list, which the system runs on another thread.
void BM_ApplicationSwitch(benchmark::State& state) {
  World world;
  int next = 0;
  std::chrono::duration<double, std::micro> whole{0};
  for (auto _ : state) {
    const auto mainBefore = world.mainThread.spent;
    const auto start = std::chrono::steady_clock::now();
    world.desktop.setFrontApplication(kFirstPID + next);
    world.scheduler.runUntilIdle();
    whole += std::chrono::steady_clock::now() - start;
    state.SetIterationTime((world.mainThread.spent - mainBefore).count() / 1e6);
    next = (next + 1) % 2;
  }
  state.counters["with_background_us"] = whole.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ApplicationSwitch)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 events recorded from the simulated hands: typing with Shift and Control shortcuts,
// wheel notches and left-button drags, as a HID-level listener before the engine saw them.
std::vector<Event> recordMix() {
  World world;
  world.engine.stop();
  std::vector<Event> recorded;
  auto recorder = world.desktop.eventTaps().create(
      TapLocation::hid, TapPlacement::headInsert, TapOptions::listenOnly, ~EventMask{0},
      [&recorded](EventTapProxy&, std::uint32_t, Event& event) {
        recorded.push_back(event);
        return TapAnswer::pass();
      });
  auto source = recorder->createRunLoopSource();
  source->addToMainRunLoop();

  SimInput& hands = world.desktop.input();
  const std::uint64_t pc = world.keyboard;
  const std::string sentence = "the quick brown fox jumps over the lazy dog";
  static const std::uint16_t letterCodes[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
  unsigned step = 0;
  while (recorded.size() < 10'000) {
    world.scheduler.advance(std::chrono::milliseconds(40));
    switch (step++ % 6) {
      case 0:
      case 1:
      case 2:
        for (char c : sentence) {
          if (c == ' ') {
            hands.typeShortcut(pc, 49);
          } else if (c == 'q' || c == 'f') {
            hands.typeShortcut(pc, letterCodes[c - 'a'], {56});  // a capital now and then
          } else {
            hands.typeShortcut(pc, letterCodes[c - 'a']);
          }
        }
        break;
      case 3:
        for (std::uint16_t code : {8, 9, 6, 0}) hands.typeShortcut(pc, code, {kLeftControl});
        break;
      case 4:
        for (int notch = 0; notch < 20; ++notch) hands.scrollWheel(notch % 5 == 0 ? -1 : 1);
        break;
      case 5:
        hands.pressButton(0);
        for (int x = 0; x < 30; ++x) hands.moveTo({100.0 + x * 4, 200.0 + x});
        hands.releaseButton(0);
        break;
    }
  }
  recorded.resize(10'000);
  return recorded;
}

void BM_RecordedMix(benchmark::State& state) {
  const std::vector<Event> mix = recordMix();
  World world;
  // Everything the mix presses it releases, so whole passes leave the engine as they found it.
  for (Event event : mix) world.desktop.eventTaps().callTap(world.engineTap, event);
  const std::size_t before = gAllocations.load();
  std::chrono::duration<double, std::nano> spent{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Event& original : mix) {
      Event event = original;
      auto answer = world.desktop.eventTaps().callTap(world.engineTap, event);
      benchmark::DoNotOptimize(answer);
    }
    spent += std::chrono::steady_clock::now() - start;
  }
  const double events = static_cast<double>(state.iterations()) * static_cast<double>(mix.size());
  const double mean = spent.count() / events;
  state.counters["allocations"] = static_cast<double>(gAllocations.load() - before);
  state.counters["mean_ns_per_event"] = mean;
  // At 1000 events a second, the share of one core: mean ns x 1000 / 1e9, in percent.
  state.counters["core_percent_at_1000_per_s"] = mean * 1000 / 1e9 * 100;
}
BENCHMARK(BM_RecordedMix)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (const int failures = gFailures.load()) {
    std::fprintf(stderr, "FAILED: %d event paths allocated on the heap after warm-up\n", failures);
    return 1;
  }
  return 0;
}
