// Whether WebKit composites the page with GL. It does, even where the only GL is a
// software renderer (no GPU render node, or LIBGL_ALWAYS_SOFTWARE): drawn without
// compositing, the page first shows about 0.3 s sooner and takes less memory, but
// every repaint is then painted on the page's own thread, and at work (a booking's row
// and toasts, typing into the board) the window answers about half as fast.
// VERUDORAZ_COMPOSITING=off draws without it: some GPUs and drivers give WebKit
// windows that stay blank or draw slowly.
#pragma once
#include <string_view>
#include <vector>

namespace ve::platform {

enum class Compositing { webkit_default, never };

// `forced` is the variable's value, or null when it is not set; anything but "off"
// keeps WebKit's compositing.
Compositing choose_compositing(const char* forced);

// Composited on a software renderer, the page's layers are painted faster by the CPU
// than through software GL.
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
