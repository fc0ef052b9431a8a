/*
 * Turns a ChainContext into a string of bytes for the next program and back again, and wipes the
 * secrets it holds. EncodeContext and DecodeContext must walk the same fields in the same order,
 * since the bytes carry no field names or tags. Decoding yields a context only if the mark, every
 * length and every limit hold.
 */
#include "common/shell/chain_context.h"

#include <cstring>

namespace kx {

void WipeString(std::string& secret) {
  // Through a volatile pointer the zeros count as visible writes, so they are not dropped as
  // useless before the string is cleared.
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
  secret.shrink_to_fit();
}

void ClearContext(ChainContext& context) {
  // Wiped before the assignment below, which could release or reuse the old buffers with their
  // contents still in them.
  WipeString(context.access_code);
  WipeString(context.pending_keys);
  context = ChainContext{};
}

std::string_view ChainDatabase(const ChainContext& context) {
  std::string_view db = context.database;
  // Drops a leading digit from 1 to 5 before a drive: "2A:CLIENTS" gives "A:CLIENTS", while
  // "A:CLIENTS" stays as it is. The result points into the context and must not outlive it.
  if (db.size() > 3 && db[0] >= '1' && db[0] <= '5' && db[2] == ':') db.remove_prefix(1);
  return db;
}

bool ContextWithinLimits(const ChainContext& c) {
  constexpr int kMaxFields = 41, kMaxLength = 65;
  if (c.field_count < 0 || c.field_count > kMaxFields) return false;
  // A negative record length is allowed, down to -2665 (41 * 65); the other values checked here
  // may not go below 0. The entry size ends at 2 * 41 + 4 = 86.
  if (c.record_length < -kMaxFields * kMaxLength || c.record_length > kMaxFields * kMaxLength) return false;
  if (c.entry_size < 0 || c.entry_size > 2 * kMaxFields + 4) return false;
  if (c.record_count < 0 || c.record_count > 9999) return false;
  for (int16_t length : c.field_lengths) {
    if (length < 0 || length > kMaxLength) return false;
  }
  return true;
}

namespace {

constexpr char kMagic[4] = {'K', 'X', 'C', '1'};

void PutInt(std::string& out, int32_t v) {
  // Lowest byte first, whatever the machine's own order: 300 becomes 2C 01 00 00. Going through
  // unsigned keeps the shifts well defined for negative values.
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view s) {
  PutInt(out, static_cast<int32_t>(s.size()));
  out.append(s);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Int(int32_t* v) {
    // pos_ never passes the end, so this subtraction cannot wrap around.
    if (bytes_.size() - pos_ < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool Short(int16_t* v) {
    int32_t x;
    // A short travels as four bytes, so a value outside 16 bits is refused rather than cut.
    if (!Int(&x) || x < INT16_MIN || x > INT16_MAX) return false;
    *v = static_cast<int16_t>(x);
    return true;
  }
  bool Text(std::string* s) {
    int32_t n;
    // The length comes from the input, so it is held against the bytes left before anything is
    // copied.
    if (!Int(&n) || n < 0 || static_cast<size_t>(n) > bytes_.size() - pos_) return false;
    s->assign(bytes_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeContext(const ChainContext& c) {
  std::string out(kMagic, sizeof kMagic);
  PutText(out, c.database);
  for (int16_t v : {c.record_length, c.entry_size, c.screen_width, c.record_count, c.field_count, c.foreground,
                    c.background}) {
    PutInt(out, v);
  }
  // The number of keys is not written; the reader relies on its own context having as many.
  for (const std::string& k : c.smart_keys) PutText(out, k);
  PutText(out, c.pending_keys);
  PutText(out, c.access_code);
  for (const std::string& name : c.field_names) PutText(out, name);
  for (int16_t len : c.field_lengths) PutInt(out, len);
  return out;
}

std::optional<ChainContext> DecodeContext(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  Reader in(bytes.substr(sizeof kMagic));
  ChainContext c;
  bool ok = in.Text(&c.database);
  for (int16_t* v : {&c.record_length, &c.entry_size, &c.screen_width, &c.record_count, &c.field_count,
                     &c.foreground, &c.background}) {
    // After the first failure `ok` stays false and nothing more is read.
    ok = ok && in.Short(v);
  }
  for (std::string& k : c.smart_keys) ok = ok && in.Text(&k);
  ok = ok && in.Text(&c.pending_keys) && in.Text(&c.access_code);
  for (std::string& name : c.field_names) ok = ok && in.Text(&name);
  for (int16_t& len : c.field_lengths) ok = ok && in.Short(&len);
  // Leftover bytes are refused as well. The access code may already have been read by now, so the
  // partial context is wiped before it is dropped.
  if (!ok || !in.AtEnd() || !ContextWithinLimits(c)) {
    ClearContext(c);
    return std::nullopt;
  }
  return c;
}

}  // namespace kx
