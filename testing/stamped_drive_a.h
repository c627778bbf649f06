// For tests: a fixture whose drive A: holds a stamped in-memory 1.44 MB disk
// (testing/stamped_image.h), with the VWIN32 test hook removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testing/fake_sector_source.h"
#include "testing/stamped_image.h"
#include "platform/vwin32.h"

class StampedDriveATest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_shared<FakeSectorSource>(StampedImage(ByteCount(kHighDensity1440)));
    disk_->InstallAsDriveA();
  }
  void TearDown() override {
    SetVwin32HookForTesting(nullptr);
    FakeSectorSource::UninstallDriveA();
  }

  std::shared_ptr<FakeSectorSource> disk_;
};
