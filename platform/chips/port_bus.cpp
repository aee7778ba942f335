/*
 * Routes port accesses through one table entry per port number, so a lookup needs no range check.
 * Unclaimed entries hold default handlers instead of null, which lets in8 and out8 call without
 * testing. Closure claims are wrapped to fit the same plain-function table.
 */
#include "platform/chips/port_bus.h"

namespace pc {

namespace {
uint8_t floating_bus(void*, uint16_t) { return 0xFF; }
void nobody_listens(void*, uint16_t, uint8_t) {}
}  // namespace

PortBus::PortBus()
    : ports_(0x10000, Claim{floating_bus, nobody_listens, nullptr}), word_ports_(0x10000, WordClaim{nullptr, nullptr}) {}

void PortBus::claim(uint16_t port, void* device, InHandler in, OutHandler out) {
  ports_[port] = Claim{in ? in : floating_bus, out ? out : nobody_listens, device};
  word_ports_[port] = WordClaim{nullptr, nullptr};
  // A word write at port - 1 also reaches this port, so its shortcut must go too. The cast wraps
  // port 0 to FFFFh, matching the wrap in out16_as_bytes.
  word_ports_[static_cast<uint16_t>(port - 1)] = WordClaim{nullptr, nullptr};
}

void PortBus::claim_word_out(uint16_t port, void* device, OutWordHandler handler) {
  word_ports_[port] = WordClaim{handler, device};
}

void PortBus::claim(uint16_t port, Reader reader, Writer writer) {
  // The claim keeps a pointer to this element; a deque does not move its elements when it grows at
  // the end.
  Closures& c = closures_.emplace_back(Closures{std::move(reader), std::move(writer)});
  const InHandler in = c.reader ? [](void* d, uint16_t p) { return static_cast<Closures*>(d)->reader(p); }
                                : InHandler{nullptr};
  const OutHandler out = c.writer ? [](void* d, uint16_t p, uint8_t v) { static_cast<Closures*>(d)->writer(p, v); }
                                  : OutHandler{nullptr};
  claim(port, &c, in, out);
}

void PortBus::out16_as_bytes(uint16_t port, uint16_t value) {
  out8(port, static_cast<uint8_t>(value));
  out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void PortBus::release_all() {
  for (Claim& c : ports_) c = Claim{floating_bus, nobody_listens, nullptr};
  for (WordClaim& w : word_ports_) w = WordClaim{nullptr, nullptr};
  // Cleared last, once no table entry points into the closures.
  closures_.clear();
}

PortTrace::PortTrace(PortBus& bus) : bus_(bus) {
  bus_.set_tracer([this](const PortAccess& a) { accesses_.push_back(a); });
}

// The tracer captured this object's address, so it must be gone before the object is.
PortTrace::~PortTrace() { bus_.set_tracer(nullptr); }

std::vector<PortAccess> PortTrace::writes() const {
  std::vector<PortAccess> out;
  for (const auto& a : accesses_)
    if (a.kind == PortAccess::Kind::Out) out.push_back(a);
  return out;
}

}  // namespace pc
