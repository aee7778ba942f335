#pragma once
// The PC's I/O port bus.
//
// Devices claim ports with a reader and a writer. A word access to a port is a
// byte to the port and a byte to the port + 1, low byte first, as the PC's
// 8-bit devices see it. Unclaimed ports read 0xFF and ignore writes.

#include <cstdint>
#include <deque>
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
  // A device's handlers are plain functions given the device they were claimed
  // with: a port access is one indirect call, as a map-mask write in a blitter's
  // loop needs it to be.
  using InHandler = uint8_t (*)(void* device, uint16_t port);
  using OutHandler = void (*)(void* device, uint16_t port, uint8_t value);
  // out dx,ax in one call: exactly the byte to port, then the byte to port + 1.
  // A device whose index and data registers sit at port and port + 1 (the
  // VGA's, which a blitter writes every column) claims one for the pair.
  using OutWordHandler = void (*)(void* device, uint16_t port, uint16_t value);
  // Closures, for tests and devices whose ports are not hot.
  using Reader = std::function<uint8_t(uint16_t port)>;
  using Writer = std::function<void(uint16_t port, uint8_t value)>;
  using Tracer = std::function<void(const PortAccess&)>;

  PortBus();

  // A null handler leaves that direction unclaimed.
  void claim(uint16_t port, void* device, InHandler in, OutHandler out);
  void claim(uint16_t port, Reader reader, Writer writer);
  // What answers port now: a tool or a benchmark may claim the port with a
  // handler of its own that passes accesses on to these.
  struct Handlers {
    InHandler in;
    OutHandler out;
    void* device;
  };
  Handlers handlers(uint16_t port) const {
    const Claim& c = ports_[port];
    return Handlers{c.in, c.out, c.device};
  }
  // Word writes starting at port go to handler, which must do what the two
  // byte writes do; a byte claim of port or port + 1 withdraws it.
  void claim_word_out(uint16_t port, void* device, OutWordHandler handler);
  void release_all();

  uint8_t in8(uint16_t port) {
    const Claim& c = ports_[port];
    const uint8_t value = c.in(c.device, port);
    if (tracer_) [[unlikely]] tracer_(PortAccess{PortAccess::Kind::In, port, value});
    return value;
  }
  void out8(uint16_t port, uint8_t value) {
    if (tracer_) [[unlikely]] tracer_(PortAccess{PortAccess::Kind::Out, port, value});
    const Claim& c = ports_[port];
    c.out(c.device, port, value);
  }
  uint16_t in16(uint16_t port) {
    const uint8_t lo = in8(port);
    const uint8_t hi = in8(static_cast<uint16_t>(port + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
  }
  void out16(uint16_t port, uint16_t value) {
    if (const WordClaim& w = word_ports_[port]; w.out && !tracer_) [[likely]] {
      w.out(w.device, port, value);
      return;
    }
    out16_as_bytes(port, value);
  }

  // Every byte access, in order, goes to the tracer while one is set (tests
  // check the order of register writes this way).
  void set_tracer(Tracer tracer) { tracer_ = std::move(tracer); }

 private:
  struct Claim {
    InHandler in;
    OutHandler out;
    void* device;
  };
  // out16 of a port with no word claim: the low byte to the port, the high byte to the port above.
  void out16_as_bytes(uint16_t port, uint16_t value);
  struct WordClaim {
    OutWordHandler out;
    void* device;
  };
  struct Closures {
    Reader reader;
    Writer writer;
  };
  std::vector<Claim> ports_;
  std::vector<WordClaim> word_ports_;  // null where a word write is two byte writes
  std::deque<Closures> closures_;  // what closure claims point at; never moves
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
