// The window "main": a GtkWindow holding the WebKit view of the embedded page.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>

#include "src/platform/shell.hpp"

namespace ve::platform::gtk {

class MainWindow : public Window {
 public:
  struct Options {
    bool automation = false;  // the view may be driven by WebDriver
  };
  MainWindow(App& app, const ShellBuilder& builder, Options options);
  ~MainWindow() override;

  std::string_view label() const override { return label_; }
  std::expected<void, std::string> unminimize() override;
  std::expected<void, std::string> show() override;
  std::expected<void, std::string> set_focus() override;
  std::expected<void, std::string> hide() override;

  WebKitWebView* view() const { return view_; }
  void load_page();
  // Hands an event to the page's listeners; the payload is JSON text.
  void emit(const std::string& event, const std::string& payload_json);

 private:
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  void apply_icon();

  App& app_;
  const ShellBuilder& builder_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace ve::platform::gtk
