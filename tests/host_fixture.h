// A GoogleTest fixture that loads the plug-in into a fresh host emulator for every test and fails
// the test when the host's final report shows any fault (leaks, unbalanced uses, bad calls).
//
//   class SpriteTest : public HostTest {};
//   TEST_F(SpriteTest, Moves) { zuno::Ref s = host().NewInstance("Sprite"); ... }
//
// A test that expects faults on purpose calls host().Finish() itself and checks the report;
// TearDown then checks nothing more. Options can be changed by overriding HostOptions().
#pragma once

#include <memory>
#include <utility>

#include "host/zunohost.h"
#include "host_session.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif

class HostTest : public HostSessionTest {
 protected:
  std::unique_ptr<zuno::Host> NewHost(zuno::Options options) override {
    return std::make_unique<zuno::Host>(BLITFIELD_PLUGIN_PATH, std::move(options));
  }
};
