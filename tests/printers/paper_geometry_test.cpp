// Where a label lands on the printer's paper: the page scaled from the sheet's
// top-left corner, aspect kept, as large as the paper allows, checked on the
// output of a private cupsd's 4 x 6 inch and US Letter queues.
#include <cairo.h>
#include <gtest/gtest.h>
#include <poppler.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "src/lib/page_calls.hpp"
#include "src/platform/pdf_document.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/printers/cups_server.hpp"
#include "tests/printers/label_pdf.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

using platform::PaperSize;
using testing::CupsServer;

TEST(PageScale, TheSmallerRatioWinsAndANonNumberIsPassedOver) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    PaperSize page, paper;
    double scale;
  };
  for (const auto& c : {
           Case{{288, 432}, {288, 432}, 1},            // label on label stock
           Case{{288, 432}, {612, 792}, 792.0 / 432},  // letter: the height meets the edge
           Case{{288, 432}, {842, 595}, 595.0 / 432},  // landscape A4
           Case{{288, 432}, {144, 216}, 0.5},          // smaller paper shrinks it
           Case{{0, 432}, {0, 792}, 792.0 / 432},      // 0/0 across is no number
           Case{{288, 0}, {612, 0}, 612.0 / 288},
           Case{{0, 0}, {0, 0}, 0},
           Case{{nan, 432}, {612, 792}, 792.0 / 432},
       }) {
    EXPECT_DOUBLE_EQ(platform::page_scale(c.page, c.paper), c.scale) << c.page.width << "x" << c.page.height;
  }
}

// The inked part of the first page: [x0, y0, x1, y1] in points from the top-left.
struct Ink {
  double width = 0, height = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Ink ink_of(const std::string& pdf) {
  GBytes* data = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
  g_bytes_unref(data);
  Ink ink;
  if (!doc) return ink;
  PopplerPage* page = poppler_document_get_page(doc, 0);
  poppler_page_get_size(page, &ink.width, &ink.height);
  constexpr double k = 0.5;  // 36 dots per inch is plenty for where the edges are
  const int w = static_cast<int>(std::ceil(ink.width * k)), h = static_cast<int>(std::ceil(ink.height * k));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, k, k);
  poppler_page_render_for_printing(page, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels[y * stride + x * 4 + 1] < 128) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
  ink.x0 = x0 / k, ink.y0 = y0 / k, ink.x1 = x1 / k, ink.y1 = y1 / k;
  cairo_surface_destroy(surface);
  g_object_unref(page);
  g_object_unref(doc);
  return ink;
}

class PaperGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CupsServer::can_start()) GTEST_SKIP() << "a private cupsd runs only as root";
    auto server = CupsServer::start();
    ASSERT_TRUE(server) << server.error();
    cups = std::move(*server);
  }

  Ink print_on(const std::string& queue) {
    testing::ReplyLog log;
    nlohmann::json args{{"pdfBytes", testing::inked_label_pdf()}, {"printerName", queue}};
    lib::route_page_call(*app.app, "print_pdf", args.dump(), log.reply());
    EXPECT_EQ(log.outcome(), R"(resolve {"status":"success","data":null})");
    EXPECT_TRUE(cups->wait_until_idle(queue));
    return ink_of(cups->output(queue));
  }

  std::unique_ptr<CupsServer> cups;
  testing::FakeApp app;
};

// On label stock the label fills the sheet at its natural size. On US Letter it
// grows from the top-left corner until its height meets the edge: 792 / 432 times
// 4 x 6 inches is 528 x 792 points, neither centred nor shrunk to the printable area.
TEST_F(PaperGeometry, TheLabelIsScaledFromTheSheetsTopLeftCornerOntoTheQueuesPaper) {
  ASSERT_TRUE(cups->add_label_queue("labels"));
  ASSERT_TRUE(cups->add_queue("office"));
  struct Case {
    const char* queue;
    Ink expected;
  };
  for (const auto& c : {Case{"labels", {288, 432, 0, 0, 288, 432}}, Case{"office", {612, 792, 0, 0, 528, 792}}}) {
    SCOPED_TRACE(c.queue);
    const Ink ink = print_on(c.queue);
    EXPECT_NEAR(ink.width, c.expected.width, 0.5);
    EXPECT_NEAR(ink.height, c.expected.height, 0.5);
    for (auto [got, want] : {std::pair(ink.x0, c.expected.x0), std::pair(ink.y0, c.expected.y0),
                             std::pair(ink.x1, c.expected.x1), std::pair(ink.y1, c.expected.y1)})
      EXPECT_NEAR(got, want, 2);
  }
}

TEST(DrawOntoPaper, EveryPageGetsASheetAndAnythingButAPdfIsRefused) {
  const std::vector<std::uint8_t> two = testing::label_pdf(2);
  auto drawn = platform::draw_onto_paper({reinterpret_cast<const char*>(two.data()), two.size()}, {612, 792});
  ASSERT_TRUE(drawn) << drawn.error();
  GBytes* data = g_bytes_new(drawn->data(), drawn->size());
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
  g_bytes_unref(data);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(poppler_document_get_n_pages(doc), 2);
  g_object_unref(doc);
  for (const char* bad : {"", "label: 4x6\n", "%PDF-1.7\n%%EOF\n"})
    EXPECT_FALSE(platform::draw_onto_paper(bad, {612, 792})) << bad;
}

}  // namespace
}  // namespace ve
