#include "platform/defaults/FileUserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "platform/qt/QtFileLocations.h"
#include "platform/qt/QtScheduler.h"
#include "platform/SettingsValues.h"
#include "platform/runtime/ManualScheduler.h"
#include "support/EventLoopWaits.h"

namespace tarnwick {
namespace {

constexpr const char* kConfig = "Tarnwick.configuration.v1";

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

// Every file beside the store's whose name starts with the store's.
QStringList copiesOf(const QString& path) {
  const QFileInfo info(path);
  return info.dir().entryList({info.fileName() + ".*"}, QDir::Files, QDir::Name);
}

class FileUserDefaultsTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileUserDefaults> open() {
    return std::make_unique<FileUserDefaults>(path.toStdString(), scheduler);
  }

  ManualScheduler scheduler;
  QTemporaryDir dir;
  QString path = dir.path() + "/app.tarnwick.mac.ini";
};

TEST_F(FileUserDefaultsTest, EveryKindOfValueSurvivesAReopen) {
  const Data bytes{0, 1, 0xFF, '{', '"'};
  {
    auto defaults = open();
    defaults->setValue("Tarnwick.flag", true);
    defaults->setValue("Tarnwick.count", std::int64_t{-9007199254740993});
    defaults->setValue("Tarnwick.speed", 0.6875);
    defaults->setValue("Tarnwick.name", std::string("Zoë, \"quoted\" = ;"));
    defaults->setValue(kConfig, bytes);
    defaults->setValue("Tarnwick.gone", true);
    defaults->remove("Tarnwick.gone");
  }
  auto defaults = open();
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true);
  EXPECT_EQ(defaults->integer("Tarnwick.count"), -9007199254740993);
  EXPECT_EQ(std::get<double>(defaults->value("Tarnwick.speed").value()), 0.6875);
  EXPECT_EQ(defaults->string("Tarnwick.name"), "Zoë, \"quoted\" = ;");
  EXPECT_EQ(defaults->data(kConfig), bytes);
  EXPECT_FALSE(defaults->value("Tarnwick.gone"));
  // A value of another kind does not read as this one.
  EXPECT_FALSE(defaults->string("Tarnwick.flag"));
}

// Files written by earlier versions, through Qt's settings class, read the same; and Qt reads
// what the store writes, so nothing depends on which of the two wrote last.
TEST_F(FileUserDefaultsTest, FilesReadTheSameAsQtsSettingsClassReadsThem) {
  const std::pair<const char*, QStringList> stored[] = {
      {"Tarnwick.flag", {"bool", "1"}},
      {"Tarnwick.count", {"int", "-42"}},
      {"Tarnwick.speed", {"double", QString::number(0.1, 'g', 17)}},
      {"Tarnwick.name",
       {"string", QString::fromUtf8("Zoë, \"q\" = ;\\ \n\t\x01"
                                    "a end ")}},
      {"Tarnwick.at", {"string", "@at"}},
      {"Tarnwick.atQuoted", {"string", "@a, b"}},
      {"Tarnwick.empty", {"string", ""}},
      {kConfig, {"data", QString::fromLatin1(QByteArray("{\"a\":1}").toBase64())}},
  };
  {
    QSettings qt(path, QSettings::IniFormat);
    for (const auto& [key, value] : stored) qt.setValue(key, value);
  }
  const DefaultsValue expected[] = {
      true,
      std::int64_t{-42},
      0.1,
      std::string("Zoë, \"q\" = ;\\ \n\t\x01"
                  "a end "),
      std::string("@at"),
      std::string("@a, b"),
      std::string(),
      Data{'{', '"', 'a', '"', ':', '1', '}'},
  };
  auto defaults = open();
  for (std::size_t i = 0; i < std::size(stored); ++i) {
    SCOPED_TRACE(stored[i].first);
    EXPECT_EQ(defaults->value(stored[i].first), expected[i]);
    defaults->setValue(std::string(stored[i].first) + ".again", expected[i]);
  }
  ASSERT_TRUE(defaults->synchronize());
  QSettings qt(path, QSettings::IniFormat);
  EXPECT_EQ(qt.status(), QSettings::NoError);
  for (const auto& [key, value] : stored) {
    SCOPED_TRACE(key);
    const QStringList read = qt.value(QString(key) + ".again").toStringList();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], value[0]);
    // A number may be written in another form of the same value.
    if (value[0] == "double") {
      EXPECT_EQ(read[1].toDouble(), value[1].toDouble());
    } else {
      EXPECT_EQ(read[1], value[1]);
    }
  }
}

TEST_F(FileUserDefaultsTest, TheProgramsFileIsWhereQtsSettingsClassKeptIt) {
  EXPECT_EQ(QString::fromStdString(QtFileLocations::userDefaultsFile("app.tarnwick.mac").string()),
            QSettings(QSettings::IniFormat, QSettings::UserScope, "app.tarnwick.mac").fileName());
}

// An earlier product's domain is read from its own file beside the store; it is never created.
TEST_F(FileUserDefaultsTest, AnotherDomainIsReadFromItsFileBesideTheStore) {
  const Data bytes{'{', '}'};
  {
    auto earlier = std::make_unique<FileUserDefaults>((dir.path() + "/app.bramlite.mac.ini").toStdString(),
                                          scheduler);
    earlier->setValue("Bramlite.configuration.v1", bytes);
    earlier->setValue("Bramlite.pointerOverrides.boot", std::string("A-B"));
  }
  auto defaults = open();
  const auto domain = defaults->persistentDomain("app.bramlite.mac");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 2u);
  EXPECT_EQ(std::get<Data>(domain->at("Bramlite.configuration.v1")), bytes);
  EXPECT_EQ(std::get<std::string>(domain->at("Bramlite.pointerOverrides.boot")), "A-B");
  EXPECT_FALSE(defaults->persistentDomain("app.missing"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/app.missing.ini"));
}

// A damaged file is kept byte for byte before the first write over it, each damage under a name
// of its own; what its intact lines hold still reads, and a key it may have lost reads as
// unreadable, not as missing, until the file has been written whole.
TEST_F(FileUserDefaultsTest, ADamagedFileIsKeptByteForByteBeforeTheFirstWrite) {
  const QByteArray damaged[] = {
      "[General]\nTarnwick.note=string, \"unfinished\nTarnwick.configuration.v1=data, \"e30=\"\n",
      "[General]\nTarnwick.configuration.v1:data, \"W10=\"\nTarnwick.flag=bool, 1\n",
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    writeFile(path, damaged[run]);
    auto defaults = open();
    EXPECT_TRUE(defaults->read("Tarnwick.pointerOverrides").unreadable());
    EXPECT_EQ(defaults->data(kConfig).has_value(), run == 0) << "read from its own line";

    defaults->setValue("Tarnwick.written", true);
    EXPECT_EQ(contents(path), damaged[run]) << "nothing on disk before the write";
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_TRUE(defaults->read("Tarnwick.pointerOverrides").absent()) << "the file is whole now";
    EXPECT_EQ(open()->boolean("Tarnwick.written"), true);
  }
  EXPECT_EQ(contents(path + ".unreadable"), damaged[0]) << "the first copy is never overwritten";
  EXPECT_EQ(contents(path + ".unreadable.2"), damaged[1]);
  EXPECT_EQ(copiesOf(path).size(), 2);
}

// A file no settings file comes near in size is not read, and kept whole all the same.
TEST_F(FileUserDefaultsTest, AnOversizedFileIsNotReadButKept) {
  QByteArray huge = "[General]\nTarnwick.configuration.v1=data, \"e30=\"\n";
  huge.append(QByteArray(9 << 20, 'x'));
  writeFile(path, huge);
  auto defaults = open();
  EXPECT_TRUE(defaults->read(kConfig).unreadable());
  defaults->setValue("Tarnwick.flag", true);
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(contents(path + ".unreadable"), huge);
  EXPECT_LT(QFileInfo(path).size(), 100);
}

TEST_F(FileUserDefaultsTest, AGoodFileIsNeverCopiedAsideAndKeepsWhatAPersonWrote) {
  const QByteArray handWritten =
      "; my own notes\n[General]\nMine.colour=string, teal\nTarnwick.flag=bool, 0\n\n"
      "[Other]\nkey=string, x\n";
  writeFile(path, handWritten);
  auto defaults = open();
  defaults->setValue("Tarnwick.flag", true);
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(contents(path),
            "; my own notes\n[General]\nMine.colour=string, teal\nTarnwick.flag=bool, 1\n\n"
            "[Other]\nkey=string, x\n");
  EXPECT_TRUE(copiesOf(path).isEmpty());
}

// A folder that cannot be written (a file stands where it should be, which stops root too).
TEST_F(FileUserDefaultsTest, AWriteThatFailsIsReportedAndLeavesWhatIsOnDisk) {
  writeFile(dir.path() + "/file", "x");
  auto defaults = std::make_unique<FileUserDefaults>((dir.path() + "/file/defaults.ini").toStdString(),
                                         scheduler);
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  defaults->setValue("Tarnwick.flag", true);
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true) << "seen at once";
  scheduler.advance(FileUserDefaults::kWriteDelay);
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(defaults->read("Tarnwick.flag").absent()) << "the store is what is on disk";

  defaults->setValue("Tarnwick.flag", true);
  EXPECT_FALSE(defaults->synchronize());
}

// A read-only file: no write gets through, each failure gives back what is on disk, and neither
// the good file nor a damaged one is copied again and again.
TEST_F(FileUserDefaultsTest, AReadOnlyFileIsNotReplacedAndCopiedAtMostOnce) {
  const QByteArray files[] = {"[General]\nTarnwick.flag=bool, 0\n",
                              "[General]\nTarnwick.flag=bool, 0\nbroken\n"};
  for (const QByteArray& text : files) {
    SCOPED_TRACE(text.constData());
    for (const QString& copy : copiesOf(path)) QFile::remove(dir.path() + "/" + copy);
    QFile::remove(path);
    writeFile(path, text);
    ::chmod(path.toLocal8Bit().constData(), 0444);
    auto defaults = open();
    for (int attempt = 0; attempt < 3; ++attempt) {
      defaults->setValue("Tarnwick.flag", true);
      EXPECT_FALSE(defaults->synchronize());
      EXPECT_EQ(defaults->boolean("Tarnwick.flag"), false) << "the unsaved change is dropped";
    }
    EXPECT_EQ(contents(path), text);
    EXPECT_EQ(copiesOf(path).size(), text.contains("broken") ? 1 : 0);
    ::chmod(path.toLocal8Bit().constData(), 0644);
  }
}

// Changes made close together are written together, once, after the delay and off the main
// thread; the last one always reaches the disk, also when the store goes first.
TEST_F(FileUserDefaultsTest, ChangesCloseTogetherAreWrittenOnceAndTheLastAlwaysReachesTheDisk) {
  auto defaults = open();
  for (int step = 1; step <= 20; ++step) {
    defaults->setValue("Tarnwick.step", std::int64_t{step});
    scheduler.advance(std::chrono::milliseconds(16));
  }
  EXPECT_EQ(defaults->fileWrites(), 0u);
  EXPECT_TRUE(scheduler.hasQueue(FileUserDefaults::kWriteQueue));
  scheduler.advance(FileUserDefaults::kWriteDelay);
  EXPECT_EQ(defaults->fileWrites(), 1u);
  EXPECT_EQ(open()->integer("Tarnwick.step"), 20);

  defaults->setValue("Tarnwick.step", std::int64_t{20});
  scheduler.advance(FileUserDefaults::kWriteDelay);
  EXPECT_EQ(defaults->fileWrites(), 1u) << "a value set again as it was is no change";

  defaults->setValue("Tarnwick.step", std::int64_t{21});
  defaults.reset();
  EXPECT_EQ(open()->integer("Tarnwick.step"), 21) << "written when the store goes";
  scheduler.runUntilIdle();
}

// On the real scheduler: the write happens on its queue after the delay, the main thread hears
// of it, and a store destroyed with a write queued leaves nothing running on what is gone.
TEST(FileUserDefaultsLoopTest, WritesOnItsQueueAndReportsOnTheMainThread) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/app.tarnwick.mac.ini";
  QtScheduler scheduler;
  auto defaults = std::make_unique<FileUserDefaults>(path.toStdString(), scheduler);
  std::vector<bool> heard;
  bool heardOnMain = true;
  const Subscription watch = defaults->onWritten([&](bool saved) {
    heardOnMain = heardOnMain && scheduler.isMainThread();
    heard.push_back(saved);
  });
  for (int step = 1; step <= 5; ++step) defaults->setValue("Tarnwick.step", std::int64_t{step});
  ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(heardOnMain);
  EXPECT_EQ(defaults->fileWrites(), 1u);
  EXPECT_TRUE(contents(path).contains("Tarnwick.step=int, 5"));

  defaults->setValue("Tarnwick.step", std::int64_t{6});
  defaults.reset();
  EXPECT_TRUE(contents(path).contains("Tarnwick.step=int, 6"));
  scheduler.shutdown();
}

// --- The form of the file, against Qt's settings class ---

// The lines of an INI file's General section by key: "key=value" as written.
std::map<std::string, std::string> generalLines(const QByteArray& text) {
  std::map<std::string, std::string> lines;
  bool general = true;
  for (const QByteArray& line : text.split('\n')) {
    if (line.startsWith('[')) general = line == "[General]";
    const auto equals = line.indexOf('=');
    if (general && equals > 0) lines[line.left(equals).toStdString()] = line.toStdString();
  }
  return lines;
}

// A value as Qt's settings class is given it by earlier versions: its kind and its text.
QStringList qtForm(const DefaultsValue& value) {
  const std::string text = storedText(value);
  const auto items = storedItems(text).value();
  QString plain = QString::fromStdString(items[1].text);
  // Qt writes its own form for a zero character itself.
  if (items[1].typed) plain = plain.mid(8, plain.size() - 9);
  return {QString::fromStdString(items[0].text), plain};
}

std::string randomText(std::mt19937& random, const std::vector<std::string>& alphabet,
                       std::size_t longest) {
  std::string text;
  const std::size_t length = random() % (longest + 1);
  for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

DefaultsValue randomValue(std::mt19937& random) {
  static const std::vector<std::string> characters = {
      "a", "Z", "0", " ", ",", ";", "=", "\"", "\\", "@", "\t", "\n", "\r", std::string(1, '\0'),
      "\x01", "\x7f", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x99\x82", "x", "1", "f"};
  switch (random() % 5) {
    case 0: return random() % 2 == 0;
    case 1: return static_cast<std::int64_t>(random()) - (1ll << 31);
    case 2: return std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 80) - 40);
    case 3: return randomText(random, characters, 12);
    default: {
      Data bytes(random() % 9);
      for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
      return bytes;
    }
  }
}

// Qt's settings class and the store write the same line for the same key and value, and each
// reads what the other wrote: random keys (beyond ASCII too; no slashes, which the store's
// header says it writes otherwise) and values of every kind, from a fixed seed.
TEST_F(FileUserDefaultsTest, TheFormMatchesQtsSettingsClassKeyForKeyAndValueForValue) {
  static const std::vector<std::string> keyCharacters = {
      "a", "B", "7", "_", "-", ".", " ", "%", ";", "#", "=", "[", "\xc3\xa9", "\xc3\x9f",
      "\xe4\xb8\xad", "\xf0\x9f\x99\x82", "~"};
  std::mt19937 random(20250611);
  std::map<std::string, DefaultsValue> values;
  while (values.size() < 300) {
    std::string key = "K" + randomText(random, keyCharacters, 8);
    values.insert_or_assign(std::move(key), randomValue(random));
  }
  const QString qtPath = dir.path() + "/qt.ini";
  {
    QSettings qt(qtPath, QSettings::IniFormat);
    for (const auto& [key, value] : values) qt.setValue(QString::fromStdString(key), qtForm(value));
  }
  {
    auto ours = open();
    for (const auto& [key, value] : values) ours->setValue(key, value);
  }
  const auto qtLines = generalLines(contents(qtPath));
  const auto ourLines = generalLines(contents(path));
  ASSERT_EQ(qtLines.size(), values.size());
  ASSERT_EQ(ourLines.size(), values.size());
  for (const auto& [key, line] : qtLines) EXPECT_EQ(ourLines.at(key), line);

  const auto fromQt = std::make_unique<FileUserDefaults>(qtPath.toStdString(), scheduler);
  QSettings fromUs(path, QSettings::IniFormat);
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    EXPECT_EQ(fromQt->value(key), value);
    EXPECT_EQ(fromUs.value(QString::fromStdString(key)).toStringList(), qtForm(value));
  }
}

}  // namespace
}  // namespace tarnwick
