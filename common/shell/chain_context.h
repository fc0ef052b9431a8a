// The chain context: what one program of the system hands the next, so
// that the next asks nothing the first already knew. A program started by a
// person finds every item empty or zero.
//
// A negative record length is the hand-over mark: the database string names
// a database the handing program worked on, to be loaded at once.
#ifndef KX_COMMON_SHELL_CHAIN_CONTEXT_H_
#define KX_COMMON_SHELL_CHAIN_CONTEXT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

struct ChainContext {
  std::string database;        // "A:CLIENTS"; "\" asks for a new choice
  int16_t record_length = 0;   // L; negative: the hand-over mark
  int16_t entry_size = 0;      // E
  int16_t screen_width = 0;    // 80 or 40
  int16_t record_count = 0;    // n
  int16_t field_count = 0;     // N
  int16_t foreground = 0;
  int16_t background = 0;
  std::array<std::string, 10> smart_keys;
  std::string pending_keys;
  std::string access_code;
  std::array<std::string, 43> field_names;    // positions 1 to 42 used
  std::array<int16_t, 43> field_lengths{};    // positions 1 to 42 used

  bool operator==(const ChainContext&) const = default;
};

// Every item back to empty or zero; the access code is overwritten first.
void ClearContext(ChainContext& context);

// Overwrites a string's characters before it is emptied, so a secret does not
// linger in freed memory.
void WipeString(std::string& secret);

// The database the context's string names, without the utility number the
// main program puts in front of it for the utilities program ("2A:CLIENTS"
// names A:CLIENTS): the database whose lock travels with the chain.
std::string_view ChainDatabase(const ChainContext& context);

// True when the sizes of a context lie within the system's limits: at most
// 41 fields of 0 to 65 characters, |L| at most 41 * 65, E at most 86, at
// most 9999 records. A receiver indexes its tables by these numbers.
bool ContextWithinLimits(const ChainContext& context);

// The bytes that carry a context from one process to the next, and back.
// Layout: "KXC1", then every item in the order of the struct; a number is 4
// bytes little-endian, a text its length as a number and then its bytes.
// Decoding refuses bytes that are damaged, cut short, too long or whose
// sizes lie outside the limits above.
std::string EncodeContext(const ChainContext& context);
std::optional<ChainContext> DecodeContext(std::string_view bytes);

}  // namespace kx

#endif  // KX_COMMON_SHELL_CHAIN_CONTEXT_H_
