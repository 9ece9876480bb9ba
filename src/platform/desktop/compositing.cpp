/*
 * Steers WebKit's drawing through environment variables. apply_compositing_choice gathers the
 * user's override and the state of the GPU, lets the small choosers decide from those values
 * alone, and writes the outcome into the environment.
 */
#include "src/platform/desktop/compositing.hpp"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace ve::platform {
namespace {

constexpr const char* kForced = "VERUDORAZ_COMPOSITING";
constexpr const char* kWebKitSwitch = "WEBKIT_DISABLE_COMPOSITING_MODE";
constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// A missing or unreadable /dev/dri sets the error, which ends the loop and counts as no render
// node.
bool has_render_node() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return false;
}

// No GPU can render here: LIBGL_ALWAYS_SOFTWARE is set, or /dev/dri has no render node.
bool software_gl_only(bool render_node) {
  // Unset, empty and "0" all leave the decision to the render node.
  if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
      software && *software && std::strcmp(software, "0") != 0)
    return true;
  return !render_node;
}

}  // namespace

Compositing choose_compositing(const char* forced) {
  return forced && std::strcmp(forced, "off") == 0 ? Compositing::never : Compositing::webkit_default;
}

bool paint_with_cpu(Compositing chosen, bool software_gl_only) {
  return chosen == Compositing::webkit_default && software_gl_only;
}

std::vector<Switch> switches_without_gl(bool has_render_node) {
  std::vector<Switch> switches{{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
  // A path that names no device: WebKit takes it as given instead of asking GL.
  if (!has_render_node) switches.push_back({"WEBKIT_WEB_RENDER_DEVICE_FILE", "/nonexistent/no-gpu"});
  return switches;
}

Compositing apply_compositing_choice() {
  // A static's initializer runs once, so later changes to the variables have no effect on the
  // answer.
  static const Compositing chosen = [] {
    const char* forced = std::getenv(kForced);
    const bool render_node = has_render_node();
    const Compositing choice = choose_compositing(forced);
    if (choice == Compositing::never) {
      // The last argument 1 overwrites an inherited value, so "off" wins; the calls with 0 keep
      // what the user set. With "on", an inherited switch is removed instead, since it would still
      // turn compositing off.
      setenv(kWebKitSwitch, "1", 1);
      for (const auto& s : switches_without_gl(render_node)) setenv(s.name, s.value, 0);
    } else if (forced && std::strcmp(forced, "on") == 0)
      unsetenv(kWebKitSwitch);
    if (paint_with_cpu(choice, software_gl_only(render_node))) setenv(kCpuPainting, "1", 0);
    return choice;
  }();
  return chosen;
}

}  // namespace ve::platform
