// Test fixture for the record commands: a small database A:CLIENTS with the
// fields NAME (15), CITY (10) and ZIP (5), so L = 30 and E = 10, built byte
// by byte so that the tests do not lean on the code they check.
#ifndef KX_BASE_RECORD_TEST_FIXTURE_H_
#define KX_BASE_RECORD_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "testing/headless_machine.h"

namespace kx {

// A console that keeps rows 24 and 25 as they stand when a search first
// looks for a waiting key: the lines shown while the index is walked.
class SearchWatchingConsole : public HeadlessConsole {
 public:
  bool KeyWaiting() override {
    if (row24.empty()) row24 = RowText(24), row25 = RowText(25);
    return HeadlessConsole::KeyWaiting();
  }
  std::string row24, row25;
};

struct Client {
  std::string name, city, zip;
  int data_record = 0;   // 0: the same as the index position
  bool deleted = false;  // the record is slashes and its entry begins with "/"
};

inline std::string Pad(std::string value, size_t length) {
  value.resize(length, ' ');
  return value;
}

// Data record of a live client: 15 + 10 + 5 characters and a carriage return.
inline std::string ClientRecord(const std::string& name, const std::string& city, const std::string& zip) {
  return Pad(name, 15) + Pad(city, 10) + Pad(zip, 5) + "\r";
}
inline std::string DeletedClient() { return std::string(30, '/') + "\r"; }
inline std::string DataEnd() { return "\\" + std::string(30, ' '); }
inline std::string IndexEnd() { return std::string(10, '\\'); }

inline std::string ClientEntry(const std::string& name, const std::string& city, const std::string& zip, int r,
                               bool deleted = false) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", r);
  std::string entry = Pad(name.substr(0, 2), 2) + Pad(city.substr(0, 2), 2) + Pad(zip.substr(0, 2), 2) + digits;
  if (deleted) entry[0] = '/';
  return entry;
}

// Writes A:CLIENTS: the header, one index entry per client followed by the
// end marker, and the data records (by data record number) followed by the
// data end marker.
inline void MakeClients(HeadlessMachine& m, const std::vector<Client>& clients) {
  m.WriteFile("A:CLIENTS.HDR", "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  std::string index;
  std::vector<std::string> data(clients.size());
  for (size_t p = 0; p < clients.size(); ++p) {
    const Client& c = clients[p];
    int r = c.data_record ? c.data_record : static_cast<int>(p) + 1;
    index += ClientEntry(c.name, c.city, c.zip, r, c.deleted);
    if (data.size() < static_cast<size_t>(r)) data.resize(static_cast<size_t>(r));
    data[static_cast<size_t>(r - 1)] = c.deleted ? DeletedClient() : ClientRecord(c.name, c.city, c.zip);
  }
  index += IndexEnd();
  std::string dta;
  for (const std::string& record : data) dta += record;
  dta += DataEnd();
  m.WriteFile("A:CLIENTS.INX", index);
  m.WriteFile("A:CLIENTS.DTA", dta);
}

// Starts the main program, opens A:CLIENTS and types the rest.
inline RunResult OpenClients(HeadlessMachine& m, const std::string& script) {
  return m.Run(RunKxBase, "a{ENTER}clients{ENTER}" + script);
}

// A fresh machine set up by `setup`, after running the main program on
// A:CLIENTS with `script`: a way to look at the screen and the files at any
// point of a dialogue (a run cannot be resumed once its keys ran out).
inline std::unique_ptr<HeadlessMachine> ClientsAfter(const std::function<void(HeadlessMachine&)>& setup,
                                                     const std::string& script) {
  auto m = std::make_unique<HeadlessMachine>();
  setup(*m);
  OpenClients(*m, script);
  return m;
}
inline std::unique_ptr<HeadlessMachine> ClientsAfter(const std::vector<Client>& clients, const std::string& script) {
  return ClientsAfter([&](HeadlessMachine& m) { MakeClients(m, clients); }, script);
}

class ClientsTest : public ::testing::Test {
 protected:
  void MakeClients(const std::vector<Client>& clients) { kx::MakeClients(m, clients); }
  RunResult Base(const std::string& script) { return OpenClients(m, script); }
  std::string Dta() const { return m.ReadFile("A:CLIENTS.DTA"); }
  std::string Inx() const { return m.ReadFile("A:CLIENTS.INX"); }

  HeadlessMachine m;
};

inline std::vector<Client> FiveClients() {
  return {{"SMITH", "BOSTON", "02134"},
          {"JONES", "DENVER", "80201"},
          {"BROWN", "AUSTIN", "73301"},
          {"MILLER", "CHICAGO", "60601"},
          {"DAVIS", "SEATTLE", "98101"}};
}

// A clone as the report program writes it into A:CLIENTS: `records`
// records, then the end line of 255 backslashes and CR LF, which is all the
// index holds.
inline const std::string kCloneEndLine = std::string(255, '\\') + "\r\n";

inline std::string CloneRecord(int i) {
  return ClientRecord("CLONE" + std::to_string(i), "TOWN", std::to_string(10000 + i));
}

inline void MakeClone(HeadlessMachine& m, int records) {
  m.WriteFile("A:CLIENTS.HDR", "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  std::string data;
  for (int i = 1; i <= records; ++i) data += CloneRecord(i);
  m.WriteFile("A:CLIENTS.DTA", data + kCloneEndLine);
  m.WriteFile("A:CLIENTS.INX", kCloneEndLine);
}

inline std::string CloneRecords(int records) {
  std::string data;
  for (int i = 1; i <= records; ++i) data += CloneRecord(i);
  return data;
}

}  // namespace kx

#endif  // KX_BASE_RECORD_TEST_FIXTURE_H_
