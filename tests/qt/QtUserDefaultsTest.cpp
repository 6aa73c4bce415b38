#include "platform/qt/QtUserDefaults.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace tarnwick {
namespace {

TEST(QtUserDefaultsTest, EveryKindOfValueSurvivesAReopen) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/defaults.ini").toStdString();
  const Data bytes{0, 1, 0xFF, '{', '"'};
  {
    auto defaults = QtUserDefaults::atPath(path);
    defaults->setValue("Tarnwick.flag", true);
    defaults->setValue("Tarnwick.count", std::int64_t{-9007199254740993});
    defaults->setValue("Tarnwick.speed", 0.6875);
    defaults->setValue("Tarnwick.name", std::string("Zoë, \"quoted\" = ;"));
    defaults->setValue("Tarnwick.configuration.v1", bytes);
    defaults->setValue("Tarnwick.gone", true);
    defaults->remove("Tarnwick.gone");
  }
  auto defaults = QtUserDefaults::atPath(path);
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
  QTemporaryDir dir;
  const Data bytes{'{', '}'};
  {
    auto earlier = QtUserDefaults::atPath((dir.path() + "/app.bramlite.mac.ini").toStdString());
    earlier->setValue("Bramlite.configuration.v1", bytes);
    earlier->setValue("Bramlite.pointerOverrides.boot", std::string("A-B"));
  }
  auto defaults = QtUserDefaults::atPath((dir.path() + "/app.tarnwick.mac.ini").toStdString());
  const auto domain = defaults->persistentDomain("app.bramlite.mac");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 2u);
  EXPECT_EQ(std::get<Data>(domain->at("Bramlite.configuration.v1")), bytes);
  EXPECT_EQ(std::get<std::string>(domain->at("Bramlite.pointerOverrides.boot")), "A-B");
  EXPECT_FALSE(defaults->persistentDomain("app.missing"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/app.missing.ini"));
}

}  // namespace
}  // namespace tarnwick
