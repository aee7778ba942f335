#pragma once
/// \defgroup palette palette/: the DAC, fades, palette files and cycling
/// The palette (PALETTE): the VGA DAC and the three palette buffers, fades,
/// mixes, grey and HSV, palette files, and colour cycling from the timer tick.
///
/// A palette buffer is vga::kPaletteBytes (768) bytes in far memory: 256
/// entries of red, green and blue, each a 6-bit DAC value (0..63); entry i is
/// bytes 3i, 3i+1, 3i+2.
/// @{

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

// ---- DAC access and palette buffers (dac.cpp) ----

/// The palette that came with the most recently loaded image.
extern pc::FarArray<uint8_t, vga::kPaletteBytes> Img_Pal;
/// The reference palette: what the screen shows when no effect runs.
extern pc::FarArray<uint8_t, vga::kPaletteBytes> Main_Pal;
/// Work buffer of the mixes, fades and cycling; cycling keeps its rotated colours here.
extern pc::FarArray<uint8_t, vga::kPaletteBytes> Temp_Pal;
/// Nonzero (the default): image loaders also show the palette they read.
extern uint8_t PALETTE_SET;

/// Waits until Input Status 1 shows vertical retrace; returns at once during one.
void Wait_Snow();
/// All 256 DAC entries from / into a 768-byte buffer, after Wait_Snow.
void Set_BPal(pc::FarPtr<uint8_t> pal);
/// All 256 DAC entries into a 768-byte buffer, after Wait_Snow.
void Get_BPal(pc::FarPtr<uint8_t> pal);
/// DAC entries start..end from the same entries of the whole palette pal.
void Set_NPal(uint8_t start, uint8_t end, pc::FarPtr<uint8_t> pal);
/// DAC entries start..end into buf, packed from buf[0]: entry start lands in buf[0..2].
void Get_NPal(uint8_t start, uint8_t end, pc::FarPtr<uint8_t> buf);
/// Img_Pal becomes the reference palette and is shown.
void Set_Palette();
/// One DAC entry, without waiting for retrace.
void Set_RGB(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
/// One DAC entry's red, green and blue, without waiting for retrace.
void Get_RGB(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b);
/// Get_RGB into far bytes.
void Get_RGB(uint8_t index, pc::FarPtr<uint8_t> r, pc::FarPtr<uint8_t> g, pc::FarPtr<uint8_t> b);

// ---- Fades, mixes, grey and HSV (effects.cpp) ----
// None of them changes Main_Pal. A level runs from 0 to 255; 255 is the target.
// Stepped effects take one step per vertical retrace.

/// Shows the blend of from and to at level (0 = from, 255 = to).
void Mix(pc::FarPtr<uint8_t> from, pc::FarPtr<uint8_t> to, uint8_t level);
/// From Main_Pal to `to` in steps of `step`; ends showing `to`.
void Mix_In(pc::FarPtr<uint8_t> to, uint8_t step);
/// From `to` back to Main_Pal in steps of `step`; ends showing Main_Pal.
void Mix_Out(pc::FarPtr<uint8_t> to, uint8_t step);
/// Entries start..end show Main_Pal scaled by level / 255.
void Fade(uint8_t start, uint8_t end, uint8_t level);
/// Entries start..end up from black to Main_Pal in steps of `step`, one each
/// vertical retrace.
void Fade_In(uint8_t start, uint8_t end, uint8_t step);
/// Entries start..end down from Main_Pal to black in steps of `step`, one each vertical retrace.
void Fade_Out(uint8_t start, uint8_t end, uint8_t step);
/// on != 0: entries start..end show Main_Pal in grey; on == 0: Main_Pal again.
void Set_Gray(uint8_t start, uint8_t end, uint8_t on);
/// Hue 0..96 (red 16, green 48, blue 80), saturation in percent, value = max(r, g, b).
void RGB2HSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v);
/// RGB2HSV into far bytes.
void RGB2HSV(uint8_t r, uint8_t g, uint8_t b, pc::FarPtr<uint8_t> h, pc::FarPtr<uint8_t> s, pc::FarPtr<uint8_t> v);

// ---- Palette files (palfile.cpp) ----
// A ".pal" file is the 768 bytes of one palette buffer, nothing else.
//
// A name without any '.' gets ".pal": appended to the caller's buffer in place
// when the buffer (of `capacity` bytes, terminating zero included) has room for
// it, otherwise only to the name that is opened. A name given as const text is
// completed in a copy. A name with a '.' anywhere is used as it is. The name may
// be in host memory or, as a far string with its capacity, in the PC's memory.
// A name may be written the DOS way (PAL\GAME.PAL). Only a regular file loads:
// a directory, device or FIFO is a file that does not open. A save writes a
// new file and puts it in place of the old one only once all 768 bytes are
// written; a save that fails leaves the old file as it was.

/// Reads the file into Main_Pal and shows it; without a file, the built-in
/// default palette. Never fails.
void Load_Pal(char* name, size_t capacity);
/// Writes Main_Pal (not what the DAC shows) to the file.
void Save_Pal(char* name, size_t capacity);
/// Reads the file into pal; pal stays as it was when the file does not open.
void Load_APal(char* name, size_t capacity, pc::FarPtr<uint8_t> pal);
/// Writes pal to the file; nothing when it cannot be written.
void Save_APal(char* name, size_t capacity, pc::FarPtr<uint8_t> pal);

/// Load_Pal of a char array, whose capacity the compiler knows.
template <size_t N>
void Load_Pal(char (&name)[N]) { Load_Pal(name, N); }
/// Save_Pal of a char array.
template <size_t N>
void Save_Pal(char (&name)[N]) { Save_Pal(name, N); }
/// Load_APal of a char array.
template <size_t N>
void Load_APal(char (&name)[N], pc::FarPtr<uint8_t> pal) { Load_APal(name, N, pal); }
/// Save_APal of a char array.
template <size_t N>
void Save_APal(char (&name)[N], pc::FarPtr<uint8_t> pal) { Save_APal(name, N, pal); }

/// Load_Pal of constant text, completed in a copy.
void Load_Pal(const char* name);
/// Save_Pal of constant text, completed in a copy.
void Save_Pal(const char* name);
/// Load_APal of constant text, completed in a copy.
void Load_APal(const char* name, pc::FarPtr<uint8_t> pal);
/// Save_APal of constant text, completed in a copy.
void Save_APal(const char* name, pc::FarPtr<uint8_t> pal);

/// Load_Pal of a far name in a buffer of capacity bytes in the PC's memory.
void Load_Pal(pc::FarPtr<char> name, uint16_t capacity);
/// Save_Pal of a far name in a buffer of capacity bytes.
void Save_Pal(pc::FarPtr<char> name, uint16_t capacity);
/// Load_APal of a far name in a buffer of capacity bytes.
void Load_APal(pc::FarPtr<char> name, uint16_t capacity, pc::FarPtr<uint8_t> pal);
/// Save_APal of a far name in a buffer of capacity bytes.
void Save_APal(pc::FarPtr<char> name, uint16_t capacity, pc::FarPtr<uint8_t> pal);

// ---- Palette cycling (cycle.cpp) ----

extern uint8_t start_cycle;                 ///< first entry argument of the handler's rotation
extern uint8_t end_cycle;                   ///< second entry argument of that rotation
extern uint16_t delay_clock;                ///< timer ticks skipped between two rotations
extern pc::InterruptVector Old_Cycle_Vect;  ///< vector 1Ch as it was before Set_Cycle
extern uint16_t cycle_count;                ///< ticks since the last rotation; Set_Cycle keeps it

/// Cycles entries start..end by the timer tick: a rotation every (delay + 1)-th
/// tick. Called again while cycling, it starts over from Main_Pal with the new
/// range and delay; the handler stays installed once, chaining to the vector
/// from before the first call.
void Set_Cycle(uint8_t start, uint8_t end, uint8_t delay);
/// Stops cycling by the tick; the colours the DAC shows become Main_Pal. The
/// vector goes back only while it still holds the cycling handler.
void Restore_Cycle();
/// Step-by-step cycling: Temp_Pal := Main_Pal, then Rotate_Cycle by hand.
void Set_Cycle_Alone();
/// The colours the DAC shows become Main_Pal.
void Restore_Cycle_Alone();
/// One rotation of Temp_Pal entries start..end (start < end moves colours
/// towards lower entries, start > end towards higher ones), loaded into the DAC,
/// then a pause of `wait` milliseconds when wait is not 0.
void Rotate_Cycle(uint8_t start, uint8_t end, uint8_t wait);
/// The handler on vector 1Ch while cycling; called by the timer tick only.
void New_Cycle_Vect();

/// @}
