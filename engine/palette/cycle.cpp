// Colour cycling: a range of Temp_Pal rotated one entry at a time and loaded
// into the DAC, either from the BIOS user timer tick (vector 1Ch, about 18.2
// times a second) or step by step by the program.
#include "input/input.h"
#include "palette/palette.h"

namespace {

constexpr uint8_t kUserTimerTick = 0x1C;

// Set by Set_Cycle, cleared by Restore_Cycle. The handler rotates only while it
// is set, so a handler left in another program's chain stays harmless.
bool g_cycling = false;
// Guards against a chain that leads back to this handler.
bool g_in_handler = false;

pc::InterruptVector cycle_handler() { return pc::handler_address(New_Cycle_Vect); }

bool cycle_handler_installed() { return pc::get_vect(kUserTimerTick) == cycle_handler(); }

void copy_main_to_temp() {
  for (int32_t i = 0; i < vga::kPaletteBytes; ++i) Temp_Pal[i] = Main_Pal[i];
}

void copy_temp_entry(int32_t to, int32_t from) {
  for (int32_t c = 0; c < 3; ++c) Temp_Pal[3 * to + c] = Temp_Pal[3 * from + c];
}

}  // namespace

uint8_t start_cycle = 0;
uint8_t end_cycle = 0;
uint16_t delay_clock = 0;
pc::InterruptVector Old_Cycle_Vect;
uint16_t cycle_count = 0;

void Rotate_Cycle(uint8_t start, uint8_t end, uint8_t wait) {
  uint8_t saved[3];
  for (int32_t c = 0; c < 3; ++c) saved[c] = Temp_Pal[3 * start + c];
  if (start < end) {
    for (int32_t i = start; i < end; ++i) copy_temp_entry(i, i + 1);
  } else {
    for (int32_t i = start; i > end; --i) copy_temp_entry(i, i - 1);
  }
  for (int32_t c = 0; c < 3; ++c) Temp_Pal[3 * end + c] = saved[c];
  Set_NPal(start < end ? start : end, start < end ? end : start, Temp_Pal);
  if (wait != 0) Delay(wait);
}

// Installing twice would save this very handler as the one to chain to, so a
// second call while cycling only takes the new range and delay.
void Set_Cycle(uint8_t start, uint8_t end, uint8_t delay) {
  pc::InterruptsOff masked;
  const bool installed = cycle_handler_installed();
  copy_main_to_temp();
  if (!installed) Old_Cycle_Vect = pc::get_vect(kUserTimerTick);
  start_cycle = start;
  end_cycle = end;
  delay_clock = delay;
  g_cycling = true;
  if (!installed) pc::set_vect(kUserTimerTick, New_Cycle_Vect);
}

// The vector goes back only while it still points at the cycling handler: when
// cycling was never started there is no saved vector to trust, and a handler
// installed over ours must not be cut out.
void Restore_Cycle() {
  if (cycle_handler_installed()) pc::set_vect(kUserTimerTick, Old_Cycle_Vect);
  g_cycling = false;
  Get_BPal(Main_Pal);
}

void Set_Cycle_Alone() { copy_main_to_temp(); }

void Restore_Cycle_Alone() { Get_BPal(Main_Pal); }

// Runs inside the BIOS tick with interrupts masked until the chained handler
// has returned; a rotation waits for retrace, so such a tick can last a frame.
void New_Cycle_Vect() {
  if (g_in_handler) return;
  g_in_handler = true;
  pc::disable();
  if (g_cycling) {
    if (cycle_count >= delay_clock) {
      cycle_count = 0;
      Rotate_Cycle(start_cycle, end_cycle, 0);
    } else {
      ++cycle_count;
    }
  }
  if (!Old_Cycle_Vect.is_null() && Old_Cycle_Vect != cycle_handler()) Old_Cycle_Vect();
  g_in_handler = false;
  pc::enable();
}
