// A GoogleTest fixture that loads the plug-in into a fresh host emulator for every test and fails
// the test when the host's final report shows any fault (leaks, unbalanced uses, bad calls).
//
//   class SpriteTest : public HostTest {};
//   TEST_F(SpriteTest, Moves) { zuno::Ref s = host().NewInstance("Sprite"); ... }
//
// A test that expects faults on purpose calls host().Finish() itself and checks the report;
// TearDown then checks nothing more. Options can be changed by overriding HostOptions().
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/zunohost.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif

class HostTest : public ::testing::Test {
 protected:
  virtual zuno::Options HostOptions() { return {}; }

  void SetUp() override {
    host_ = std::make_unique<zuno::Host>(BLITFIELD_PLUGIN_PATH, HostOptions());
    ASSERT_TRUE(host_->Loaded()) << host_->LoadError();
  }

  void TearDown() override {
    if (!host_) return;
    if (!finishedByTest_) {
      const zuno::Report& report = host_->Finish();
      EXPECT_TRUE(report.clean()) << report.text;
    }
    host_.reset();
  }

  zuno::Host& host() { return *host_; }

  // Ends the current host (its report is then the test's to check, or checked here when the test
  // did not take it) and starts a fresh one.
  void ResetHost() {
    if (!finishedByTest_) {
      const zuno::Report& report = host_->Finish();
      EXPECT_TRUE(report.clean()) << report.text;
    }
    host_.reset();
    finishedByTest_ = false;
    host_ = std::make_unique<zuno::Host>(BLITFIELD_PLUGIN_PATH, HostOptions());
    ASSERT_TRUE(host_->Loaded()) << host_->LoadError();
  }

  // The report, for tests that check faults themselves; TearDown then accepts it as it is.
  const zuno::Report& Finish() {
    finishedByTest_ = true;
    return host_->Finish();
  }

 private:
  std::unique_ptr<zuno::Host> host_;
  bool finishedByTest_ = false;
};
