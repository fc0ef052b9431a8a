#include "print/print_session.h"

namespace kx {

PrintSession::PrintSession(Platform& platform, ChainContext& context)
    : platform(platform),
      console(platform.console),
      ctx(context),
      input(platform.console, context.pending_keys, context.smart_keys) {}

std::string PrintSession::IndexEntry(int position) const {
  if (position >= 1 && position <= cached_entries) return std::string(cache.Get(position));
  return index_file.Read(position);
}

std::vector<std::string> PrintSession::RecordValues(int record) const {
  return SplitRecord(layout, data_file.Read(record));
}

}  // namespace kx
