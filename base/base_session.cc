/*
 * Routes index and data access through the open files, with the cache consulted first for index
 * entries, and copies the loaded layout into the chain context when asked; that copy is a
 * snapshot.
 */
#include "base/base_session.h"

namespace kx {

BaseSession::BaseSession(Platform& p, ChainContext& context)
    : platform(p), console(p.console), ctx(context), input(p.console, context.pending_keys, context.smart_keys) {}

std::string BaseSession::ReadEntry(int position) {
  if (cache.Holds(position)) return std::string(cache.Get(position));
  return index_file.Read(position);
}

void BaseSession::WriteEntry(int position, const std::string& entry) {
  // The file comes first, so a write that throws leaves the cache as it was.
  index_file.Write(position, entry);
  cache.Put(position, entry);
}

std::string BaseSession::ReadRecord(int record_number) {
  if (record_number < 1 || record_number > kMaxRecords) return JoinRecord(layout, {});
  std::string record = data_file.Read(record_number);
  // An empty string meets this test as well as one of nothing but NUL bytes.
  if (record.find_first_not_of('\0') == std::string::npos) return JoinRecord(layout, {});
  return record;
}

void BaseSession::WriteRecord(int record_number, const std::string& record) {
  data_file.Write(record_number, record);
}

void BaseSession::ReopenFiles() {
  data_file.Reopen();
  index_file.Reopen();
}

void BaseSession::CloseFiles() {
  data_file.Close();
  index_file.Close();
}

void BaseSession::SyncContext() {
  ctx.field_count = static_cast<int16_t>(layout.field_count());
  ctx.record_length = static_cast<int16_t>(layout.record_length);
  ctx.entry_size = static_cast<int16_t>(layout.entry_size);
  ctx.record_count = static_cast<int16_t>(record_count);
  ctx.screen_width = static_cast<int16_t>(width());
  for (size_t i = 0; i < ctx.field_names.size(); ++i) {
    // Slot 0 stays blank because fields are numbered from 1: with three fields, slots 1 to 3 are
    // filled and the rest cleared, so no name of an earlier database lingers.
    bool used = i >= 1 && i <= layout.fields.size();
    ctx.field_names[i] = used ? layout.fields[i - 1].name : std::string();
    ctx.field_lengths[i] = used ? static_cast<int16_t>(layout.fields[i - 1].length) : 0;
  }
}

}  // namespace kx
