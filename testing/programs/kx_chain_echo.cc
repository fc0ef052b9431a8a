// Started by tests through the hand-over: takes the context it was handed,
// checks that nothing of the hand-over is left behind in the process, and
// writes the context back on its standard output, decoded and encoded again
// and in hexadecimal (so a terminal passes it through unchanged), for a test
// to compare what arrived with what was sent.
//
// Exit status: 0 done (nothing written when no context came), 3 the bytes
// did not decode, 4 the descriptor variable was left in the environment,
// 5 the pipe was left open.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/shell/chain_context.h"
#include "platform/program_start.h"

int main() {
  const char* fd_text = std::getenv("KX_CHAIN_FD");
  const int fd = fd_text ? std::atoi(fd_text) : -1;
  std::string bytes = kx::TakeHandedContext();
  if (std::getenv("KX_CHAIN_FD") != nullptr) return 4;
  if (fd >= 0 && ::fcntl(fd, F_GETFD) != -1) return 5;
  if (bytes.empty()) return 0;
  auto context = kx::DecodeContext(bytes);
  if (!context) return 3;
  std::string out;
  for (unsigned char c : kx::EncodeContext(*context)) {
    static const char kDigits[] = "0123456789abcdef";
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 6;
  return std::fflush(stdout) == 0 ? 0 : 6;
}
