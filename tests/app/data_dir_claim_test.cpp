// A program claims the data folder at start; a second one finds it taken.
#include "app/data_dir_claim.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "files/file_system.hpp"
#include "temp_dir.hpp"

using namespace sonvale;
using sonvale::testing::TempDir;
namespace fs = std::filesystem;

TEST(DataDirClaim, TheFirstClaimHoldsTheFolderAndASecondIsToldItIsInUse) {
  TempDir tmp;
  // Neither parent folder exists yet, so the claim has to create the whole path before it can put
  // its lock file there.
  const fs::path data = tmp.path() / "share" / "org.sonvale.Sonvale";
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(claim_data_dir(data));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(fs::exists(data / "sonvale.lock"));

  ::testing::internal::CaptureStderr();
  // The second claim comes from the same process, so the lock must also hold between two claims
  // made by one program.
  EXPECT_FALSE(claim_data_dir(data));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sonvale: Sonvale 已在运行: another program uses the data folder " + files::path_to_utf8(data) + "\n");
}

TEST(DataDirClaim, AFolderThatCannotBeLockedRunsUnguardedAndSaysSo) {
  TempDir tmp;
  // A regular file stands where a parent folder is needed, so nothing can be created below it and
  // locking must fail.
  std::ofstream(tmp.path() / "plain-file") << "x";
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(claim_data_dir(tmp.path() / "plain-file" / "data"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Position 0 makes this a starts-with check; the rest of the text varies by system, so only the
  // error marker is looked for below.
  EXPECT_EQ(said.rfind("sonvale: cannot lock the data folder ", 0), 0u) << said;
  EXPECT_NE(said.find("(os error "), std::string::npos) << said;
}
