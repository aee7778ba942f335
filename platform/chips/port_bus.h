#pragma once
// The PC's I/O port bus.
//
// Devices claim ports with a reader and a writer. A word access to a port is a
// byte to the port and a byte to the port + 1, low byte first, as the PC's
// 8-bit devices see it. Unclaimed ports read 0xFF and ignore writes.

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

struct PortAccess {
  enum class Kind : uint8_t { In, Out };
  Kind kind;
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class PortBus {
 public:
  using Reader = std::function<uint8_t(uint16_t port)>;
  using Writer = std::function<void(uint16_t port, uint8_t value)>;
  using Tracer = std::function<void(const PortAccess&)>;

  PortBus();

  void claim(uint16_t port, Reader reader, Writer writer);
  void release_all();

  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t value);
  uint16_t in16(uint16_t port);
  void out16(uint16_t port, uint16_t value);

  // Every byte access, in order, goes to the tracer while one is set (tests
  // check the order of register writes this way).
  void set_tracer(Tracer tracer) { tracer_ = std::move(tracer); }

 private:
  struct Claim {
    Reader reader;
    Writer writer;
  };
  std::vector<Claim> ports_;
  Tracer tracer_;
};

// Records every port access while alive.
class PortTrace {
 public:
  explicit PortTrace(PortBus& bus);
  ~PortTrace();
  const std::vector<PortAccess>& accesses() const { return accesses_; }
  std::vector<PortAccess> writes() const;
  void clear() { accesses_.clear(); }

 private:
  PortBus& bus_;
  std::vector<PortAccess> accesses_;
};

}  // namespace pc
