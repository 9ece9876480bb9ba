// Whether WebKit composites the page with GL. Where the only GL is a software
// renderer (no GPU render node, or LIBGL_ALWAYS_SOFTWARE), compositing costs
// start-up time and memory and buys nothing, so the page is drawn without it.
// VERUDORAZ_COMPOSITING=on or =off forces either road: some GPUs and drivers give
// WebKit windows that stay blank or draw slowly.
#pragma once
#include <string_view>
#include <vector>

namespace ve::platform {

enum class Compositing { webkit_default, never };

// `forced` is the variable's value, or null when it is not set; anything but
// "on" or "off" leaves the choice to the machine.
Compositing choose_compositing(const char* forced, bool software_gl_only);

// Composited on a software renderer (only when the user forces it), the page's
// layers are painted faster by the CPU than through software GL.
bool paint_with_cpu(Compositing chosen, bool software_gl_only);

// An environment variable and the value it gets unless the user set it already.
struct Switch {
  const char* name;
  const char* value;
};

// Drawn without compositing, the page needs no GL in this process: GTK then makes no
// GL context, and WebKit neither checks for DMA-BUF buffers nor asks GL for the GPU's
// device, where there is none. Each of those loads the GL driver (with LLVM, for a
// software one) into this process while WebKit's own processes start.
std::vector<Switch> switches_without_gl(bool has_render_node);

// Decides once and tells WebKit (through its own environment switch, which its
// helper processes inherit). Call before the first WebKit call and before any
// other thread starts; later calls give the same answer.
Compositing apply_compositing_choice();

}  // namespace ve::platform
