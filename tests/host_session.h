// The part the emulator fixtures share: a fresh host for every test, which fails the test when
// the host's final report shows any fault (leaks, unbalanced uses, bad calls). A subclass says
// which plug-in the host loads; options can be changed by overriding HostOptions().
//
// A test that expects faults on purpose calls Finish() itself and checks the report; TearDown
// then checks nothing more.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/zunohost.h"

class HostSessionTest : public ::testing::Test {
 protected:
  virtual zuno::Options HostOptions() { return {}; }
  // A host around the subclass's plug-in, with these options.
  virtual std::unique_ptr<zuno::Host> NewHost(zuno::Options options) = 0;

  void SetUp() override { Start(); }

  void TearDown() override {
    if (!host_) return;
    CheckReport();
    host_.reset();
  }

  zuno::Host& host() { return *host_; }

  // Ends the current host (its report is then the test's to check, or checked here when the test
  // did not take it) and starts a fresh one.
  void ResetHost() {
    CheckReport();
    host_.reset();
    finishedByTest_ = false;
    Start();
  }

  // The report, for tests that check faults themselves; TearDown then accepts it as it is.
  const zuno::Report& Finish() {
    finishedByTest_ = true;
    return host_->Finish();
  }

 private:
  void Start() {
    host_ = NewHost(HostOptions());
    ASSERT_TRUE(host_->Loaded()) << host_->LoadError();
  }

  void CheckReport() {
    if (finishedByTest_) return;
    const zuno::Report& report = host_->Finish();
    EXPECT_TRUE(report.clean()) << report.text;
  }

  std::unique_ptr<zuno::Host> host_;
  bool finishedByTest_ = false;
};
