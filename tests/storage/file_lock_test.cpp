// The file lock that keeps a second program out of the data folder.
#include "files/file_lock.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "temp_dir.hpp"

using sonvale::files::FileLock;
using sonvale::testing::TempDir;

TEST(FileLock, OneHolderAtATimeUntilItGoes) {
  TempDir tmp;
  const auto file = tmp.path() / "app.lock";
  auto first = std::make_unique<FileLock>(file);
  EXPECT_EQ(first->outcome(), FileLock::Outcome::Held);
  EXPECT_TRUE(std::filesystem::exists(file));
  // Even within one process, a second lock of the file is refused.
  EXPECT_EQ(FileLock(file).outcome(), FileLock::Outcome::HeldElsewhere);
  first.reset();
  EXPECT_EQ(FileLock(file).outcome(), FileLock::Outcome::Held);
}

TEST(FileLock, AFileThatCannotBeOpenedIsAFailureWithTheSystemsReason) {
  TempDir tmp;
  const FileLock lock(tmp.path() / "missing" / "app.lock");
  EXPECT_EQ(lock.outcome(), FileLock::Outcome::Failed);
  EXPECT_NE(lock.error().find("(os error "), std::string::npos) << lock.error();
}
