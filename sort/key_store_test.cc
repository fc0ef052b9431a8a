#include "sort/key_store.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/random_file.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

TEST(PlanKeyStore, SizesTheBuffersFromFreeMemory) {
  struct Case {
    size_t free_memory;
    int key_length;
    int size0, size1, a, b, capacity;
  } cases[] = {
      {80000, 28, 32760, 32760, 1170, 1170, 2338},  // both buffers at their largest
      {40000, 28, 32760, 3740, 1170, 133, 1301},    // buffer 1 gets what buffer 0 left
      {3600, 10, 100, 1, 10, 0, 8},
      {3500, 10, 1, 1, 0, 0, -2},                   // nothing in memory
      {0, 10, 1, 1, 0, 0, -2},
  };
  for (const Case& c : cases) {
    StorePlan p = PlanKeyStore(c.free_memory, c.key_length);
    EXPECT_EQ(p.size0, c.size0) << c.free_memory;
    EXPECT_EQ(p.size1, c.size1) << c.free_memory;
    EXPECT_EQ(p.a, c.a) << c.free_memory;
    EXPECT_EQ(p.b, c.b) << c.free_memory;
    EXPECT_EQ(p.capacity(), c.capacity) << c.free_memory;
  }
}

class KeyStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path WorkPath() const { return m_.DrivePath('A') / "SORTWORK.$$$"; }
  // The work file's records as they are on the disk.
  std::string WorkRecord(int record, size_t length) {
    RandomFile f;
    f.OpenReadOnly(WorkPath(), length);
    return f.Read(record);
  }
  HeadlessMachine m_;
};

TEST_F(KeyStoreTest, SlotsBeyondCapacityAreWorkFileRecords) {
  // A = 3 slots in buffer 0, B = 3 in buffer 1 (one of them unused): C = 4.
  StorePlan plan{4, 12, 12, 3, 3};
  ASSERT_EQ(plan.capacity(), 4);
  MappedFile work;
  work.Open(WorkPath(), 4);
  KeyStore store(plan, work);
  for (int s = 0; s <= 8; ++s) store.Store(s, ("K" + std::to_string(s) + "..").c_str());
  // Nothing up to slot C is in the file; slot 5 is record 1, slot 8 record 4.
  EXPECT_EQ(WorkRecord(1, 4), "K5..");
  EXPECT_EQ(WorkRecord(4, 4), "K8..");
  EXPECT_EQ(WorkRecord(5, 4), std::string(4, '\0'));
  char key[4];
  for (int s = 0; s <= 8; ++s) {
    store.Fetch(s, key);
    EXPECT_EQ(std::string(key, 4), "K" + std::to_string(s) + "..") << s;
  }
  // A slot stored through the file is read back from the file.
  store.Store(6, "ZZZZ");
  EXPECT_EQ(WorkRecord(2, 4), "ZZZZ");
}

TEST_F(KeyStoreTest, SlotZeroStartsBlankAlsoInAnOldWorkFile) {
  // An earlier run left keys in the work file; with no room in memory slot 0
  // lives there, and must still start as the empty key.
  {
    RandomFile old;
    old.Open(WorkPath(), 4);
    for (int r = 1; r <= 4; ++r) old.Write(r, "OLD1");
  }
  StorePlan plan = PlanKeyStore(0, 4);
  ASSERT_LT(plan.capacity(), 0);
  MappedFile work;
  work.Open(WorkPath(), 4);
  KeyStore store(plan, work);
  char key[4];
  store.Fetch(0, key);
  EXPECT_EQ(std::string(key, 4), "    ");
  store.Store(1, "ONE!");
  store.Fetch(1, key);
  EXPECT_EQ(std::string(key, 4), "ONE!");
}

TEST_F(KeyStoreTest, MemorySlotsStartBlank) {
  StorePlan plan = PlanKeyStore(80000, 6);
  MappedFile work;
  work.Open(WorkPath(), 6);
  KeyStore store(plan, work);
  char key[6];
  for (int s : {0, plan.a - 1, plan.a, plan.capacity()}) {
    store.Fetch(s, key);
    EXPECT_EQ(std::string(key, 6), "      ") << s;
  }
  EXPECT_EQ(std::filesystem::file_size(WorkPath()), 0u);
}

}  // namespace
}  // namespace kx
