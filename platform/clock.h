// The system date and time of day.
#ifndef KX_PLATFORM_CLOCK_H_
#define KX_PLATFORM_CLOCK_H_

namespace kx {

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

class SystemClock : public Clock {
 public:
  DateTime Now() const override;
};

// A clock that shows what a test set.
class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime now = {}) : now_(now) {}
  void Set(DateTime now) { now_ = now; }
  DateTime Now() const override { return now_; }

 private:
  DateTime now_;
};

}  // namespace kx

#endif  // KX_PLATFORM_CLOCK_H_
