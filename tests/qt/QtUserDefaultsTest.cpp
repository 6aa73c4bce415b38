#include "platform/qt/QtUserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/runtime/ManualScheduler.h"

namespace tarnwick {
namespace {

TEST(QtUserDefaultsTest, EveryKindOfValueSurvivesAReopen) {
  ManualScheduler scheduler;
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/defaults.ini").toStdString();
  const Data bytes{0, 1, 0xFF, '{', '"'};
  {
    auto defaults = QtUserDefaults::atPath(path, scheduler);
    defaults->setValue("Tarnwick.flag", true);
    defaults->setValue("Tarnwick.count", std::int64_t{-9007199254740993});
    defaults->setValue("Tarnwick.speed", 0.6875);
    defaults->setValue("Tarnwick.name", std::string("Zoë, \"quoted\" = ;"));
    defaults->setValue("Tarnwick.configuration.v1", bytes);
    defaults->setValue("Tarnwick.gone", true);
    defaults->remove("Tarnwick.gone");
  }
  auto defaults = QtUserDefaults::atPath(path, scheduler);
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true);
  EXPECT_EQ(defaults->integer("Tarnwick.count"), -9007199254740993);
  EXPECT_EQ(std::get<double>(defaults->value("Tarnwick.speed").value()), 0.6875);
  EXPECT_EQ(defaults->string("Tarnwick.name"), "Zoë, \"quoted\" = ;");
  EXPECT_EQ(defaults->data("Tarnwick.configuration.v1"), bytes);
  EXPECT_FALSE(defaults->value("Tarnwick.gone"));
  // A value of another kind does not read as this one.
  EXPECT_FALSE(defaults->string("Tarnwick.flag"));
}

// An earlier product's domain is read from its own file beside the store; it is never created.
TEST(QtUserDefaultsTest, AnotherDomainIsReadFromItsFileBesideTheStore) {
  ManualScheduler scheduler;
  QTemporaryDir dir;
  const Data bytes{'{', '}'};
  {
    auto earlier = QtUserDefaults::atPath((dir.path() + "/app.bramlite.mac.ini").toStdString(),
                                          scheduler);
    earlier->setValue("Bramlite.configuration.v1", bytes);
    earlier->setValue("Bramlite.pointerOverrides.boot", std::string("A-B"));
  }
  auto defaults = QtUserDefaults::atPath((dir.path() + "/app.tarnwick.mac.ini").toStdString(),
                                         scheduler);
  const auto domain = defaults->persistentDomain("app.bramlite.mac");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 2u);
  EXPECT_EQ(std::get<Data>(domain->at("Bramlite.configuration.v1")), bytes);
  EXPECT_EQ(std::get<std::string>(domain->at("Bramlite.pointerOverrides.boot")), "A-B");
  EXPECT_FALSE(defaults->persistentDomain("app.missing"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/app.missing.ini"));
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

class QtUserDefaultsFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<QtUserDefaults> open() {
    return QtUserDefaults::atPath(path.toStdString(), scheduler);
  }

  ManualScheduler scheduler;
  QTemporaryDir dir;
  QString path = dir.path() + "/app.tarnwick.mac.ini";
};

// One line with an unmatched quote makes QSettings take every later line into that value, with
// no error: the configuration after it must read as unreadable, not as missing, and the whole
// file must be kept before the first write over it, each time under a name of its own.
TEST_F(QtUserDefaultsFileTest, AFileThatDoesNotParseIsReadAsUnreadableAndKeptWholeBeforeAWrite) {
  const QByteArray broken[] = {
      "[General]\nTarnwick.note=string, \"unfinished\nTarnwick.configuration.v1=data, e30=\n",
      "[General]\nTarnwick.other=string, \"also unfinished\nTarnwick.configuration.v1=data, W10=\n",
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    writeFile(path, broken[run]);
    auto defaults = open();
    EXPECT_TRUE(defaults->read("Tarnwick.configuration.v1").unreadable());
    EXPECT_TRUE(defaults->read("Tarnwick.pointerOverrides").unreadable());

    defaults->setValue("Tarnwick.configuration.v1", Data{'{', '}'});
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->data("Tarnwick.configuration.v1"), (Data{'{', '}'}));
    EXPECT_TRUE(defaults->read("Tarnwick.pointerOverrides").absent()) << "the file parses now";
  }
  EXPECT_EQ(contents(path + ".unreadable"), broken[0]) << "the first copy is never overwritten";
  EXPECT_EQ(contents(path + ".unreadable.2"), broken[1]);
  EXPECT_FALSE(QFileInfo::exists(path + ".unreadable.3"));
}

TEST_F(QtUserDefaultsFileTest, AValueNotInTheStoredFormIsUnreadableWithItsText) {
  writeFile(path, "[General]\nTarnwick.configuration.v1=bool, 1, 2\nTarnwick.flag=bool, 1\n");
  auto defaults = open();
  const DefaultsRead read = defaults->read("Tarnwick.configuration.v1");
  EXPECT_TRUE(read.unreadable());
  EXPECT_EQ(read.raw, "bool, 1, 2");
  EXPECT_TRUE(defaults->read("Tarnwick.missing").absent()) << "the rest of the file parsed";
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true);
}

// A folder that cannot be written (a file stands where it should be, which stops root too).
TEST_F(QtUserDefaultsFileTest, AWriteThatFailsIsReportedAndLeavesWhatIsOnDisk) {
  writeFile(dir.path() + "/file", "x");
  auto defaults = QtUserDefaults::atPath((dir.path() + "/file/defaults.ini").toStdString(),
                                         scheduler);
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  defaults->setValue("Tarnwick.flag", true);
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true) << "seen at once";
  scheduler.advance(QtUserDefaults::kWriteDelay);
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(defaults->read("Tarnwick.flag").absent()) << "the store is what is on disk";

  defaults->setValue("Tarnwick.flag", true);
  EXPECT_FALSE(defaults->synchronize());
}

// Changes made close together are written together, once, after the delay; the last one always
// reaches the disk, also when the store goes first.
TEST_F(QtUserDefaultsFileTest, ChangesCloseTogetherAreWrittenOnceAndTheLastAlwaysReachesTheDisk) {
  auto defaults = open();
  for (int step = 1; step <= 20; ++step) {
    defaults->setValue("Tarnwick.step", std::int64_t{step});
    scheduler.advance(std::chrono::milliseconds(16));
  }
  EXPECT_EQ(defaults->fileWrites(), 0u);
  scheduler.advance(QtUserDefaults::kWriteDelay);
  EXPECT_EQ(defaults->fileWrites(), 1u);
  EXPECT_EQ(open()->integer("Tarnwick.step"), 20);

  defaults->setValue("Tarnwick.step", std::int64_t{21});
  defaults.reset();
  EXPECT_EQ(open()->integer("Tarnwick.step"), 21) << "written when the store goes";
  scheduler.runUntilIdle();
}

}  // namespace
}  // namespace tarnwick
