#include "platform/chips/port_bus.h"

namespace pc {

PortBus::PortBus() : ports_(0x10000) {}

void PortBus::claim(uint16_t port, Reader reader, Writer writer) {
  ports_[port] = Claim{std::move(reader), std::move(writer)};
}

void PortBus::release_all() {
  for (auto& c : ports_) c = Claim{};
}

uint8_t PortBus::in8(uint16_t port) {
  const Claim& c = ports_[port];
  uint8_t value = c.reader ? c.reader(port) : 0xFF;
  if (tracer_) tracer_(PortAccess{PortAccess::Kind::In, port, value});
  return value;
}

void PortBus::out8(uint16_t port, uint8_t value) {
  if (tracer_) tracer_(PortAccess{PortAccess::Kind::Out, port, value});
  const Claim& c = ports_[port];
  if (c.writer) c.writer(port, value);
}

uint16_t PortBus::in16(uint16_t port) {
  uint8_t lo = in8(port);
  uint8_t hi = in8(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

void PortBus::out16(uint16_t port, uint16_t value) {
  out8(port, static_cast<uint8_t>(value));
  out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

PortTrace::PortTrace(PortBus& bus) : bus_(bus) {
  bus_.set_tracer([this](const PortAccess& a) { accesses_.push_back(a); });
}

PortTrace::~PortTrace() { bus_.set_tracer(nullptr); }

std::vector<PortAccess> PortTrace::writes() const {
  std::vector<PortAccess> out;
  for (const auto& a : accesses_)
    if (a.kind == PortAccess::Kind::Out) out.push_back(a);
  return out;
}

}  // namespace pc
