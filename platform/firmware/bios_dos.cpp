// The DOS services of interrupt 21h that a program of this kind calls.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/firmware/bios.h"
#include "platform/chips/port_bus.h"
#include "platform/cpu/interrupts.h"
#include "platform/memory/address_space.h"

namespace pc {

namespace {
// DOS error codes.
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;

constexpr size_t kMaxPath = 1024;  // bytes of a file name, terminator included

void fail(Regs& regs, uint16_t error) {
  regs.carry = true;
  regs.ax = error;
}
}  // namespace

void Bios::dos(Regs& regs) {
  AddressSpace& memory = memory_;
  InterruptTable& table = interrupts_;
  regs.carry = false;
  switch (regs.ah()) {
    case 0x02: {  // character output
      auto c = static_cast<uint8_t>(regs.dx);
      write_out(stdout, &c, 1);
      regs.set_al(c);
      break;
    }
    case 0x09: {  // '$'-terminated string at DS:DX
      std::string text;
      FarAddr p{regs.ds, regs.dx};
      for (uint32_t i = 0; i < 0x10000; ++i) {
        uint8_t c = memory.read8(p.advanced(static_cast<int32_t>(i)));
        if (c == '$') break;
        text.push_back(static_cast<char>(c));
      }
      write_out(stdout, reinterpret_cast<const uint8_t*>(text.data()), text.size());
      regs.set_al('$');
      break;
    }
    case 0x25:  // set vector AL to DS:DX
      table.set_vector(regs.al(), FarAddr{regs.ds, regs.dx});
      break;
    case 0x30:  // DOS version 5.0
      regs.ax = 0x0005;
      regs.bx = 0;
      regs.cx = 0;
      break;
    case 0x35: {  // get vector AL into ES:BX
      FarAddr v = table.vector(regs.al());
      regs.es = v.segment;
      regs.bx = v.offset;
      break;
    }
    case 0x40:
      write_handle(regs);
      break;
    case 0x41:
      delete_file(regs);
      break;
    case 0x4C:  // terminate with return code AL
      std::fflush(nullptr);
      std::exit(regs.al());
    default:
      fail(regs, kInvalidFunction);
      break;
  }
}

void Bios::write_handle(Regs& regs) {
  std::FILE* stream = regs.bx == 1 ? stdout : regs.bx == 2 ? stderr : nullptr;
  if (!stream) {
    fail(regs, kInvalidHandle);
    return;
  }
  std::string bytes(regs.cx, '\0');
  memory_.read_block(FarAddr{regs.ds, regs.dx}, bytes.data(), bytes.size());
  write_out(stream, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  regs.ax = regs.cx;
}

void Bios::delete_file(Regs& regs) {
  // The name goes to the host's unlink with DOS's backslashes as '/': no
  // shell, no wildcards, nothing read beyond the terminator or the length
  // limit. As on DOS, only a file is deleted: a directory, device or FIFO is
  // refused, as DOS refuses a directory.
  std::string name;
  if (!read_far_string(memory_, FarAddr{regs.ds, regs.dx}, kMaxPath, name)) {
    fail(regs, kPathNotFound);
    return;
  }
  if (name.empty()) {
    fail(regs, kFileNotFound);
    return;
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  struct stat info;
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    fail(regs, kAccessDenied);
    return;
  }
  if (::unlink(name.c_str()) == 0) return;
  switch (errno) {
    case ENOENT:
      fail(regs, kFileNotFound);
      break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      fail(regs, kPathNotFound);
      break;
    default:  // EACCES, EPERM, EISDIR, EROFS, EBUSY ...
      fail(regs, kAccessDenied);
      break;
  }
}

}  // namespace pc
