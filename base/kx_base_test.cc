#include "base/kx_base.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

TEST(KxBaseStartup, DefinesAndLoadsNewDatabase) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxBase, "a{ENTER}clients{ENTER}y{ENTER}NAME{ENTER}15{ENTER}CITY{ENTER}10{ENTER}ZIP{ENTER}5{ENTER}{ENTER}y{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 0 Records") << m.console.Dump();
  EXPECT_EQ(m.ReadFile("A:CLIENTS.HDR"), "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), std::string(255, '\\'));
}

}  // namespace
}  // namespace kx
