// Where a label lands on the printer's paper: the page scaled from the sheet's
// top-left corner, aspect kept, as large as the paper allows, onto the paper the
// queue has loaded, checked on what a private cupsd's queues spooled and printed.
#include <cairo.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poppler.h>
// qpdf's headers warn unless told that no code here uses its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/lib/page_calls.hpp"
#include "src/platform/print/cups_paper.hpp"
#include "src/platform/print/pdf_document.hpp"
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

Ink ink_of(const std::string& pdf, double dots_per_point = 0.5) {
  GBytes* data = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
  g_bytes_unref(data);
  Ink ink;
  if (!doc) return ink;
  PopplerPage* page = poppler_document_get_page(doc, 0);
  poppler_page_get_size(page, &ink.width, &ink.height);
  const double k = dots_per_point;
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

  void print(const std::string& queue, const std::vector<std::uint8_t>& label) {
    testing::ReplyLog log;
    nlohmann::json args{{"pdfBytes", label}, {"printerName", queue}};
    lib::route_page_call(*app.app, "print_pdf", args.dump(), log.reply());
    EXPECT_EQ(log.outcome(), R"(resolve {"status":"success","data":null})");
    EXPECT_TRUE(cups->wait_until_idle(queue));
  }

  Ink print_on(const std::string& queue) {
    print(queue, testing::inked_label_pdf());
    return ink_of(cups->output(queue));
  }

  // The document of the queue's one job, as the server received it.
  std::string spooled(const std::string& queue) {
    const auto jobs = cups->jobs(queue);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? std::string() : cups->document(jobs.front().id);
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

// Each queue gets the label on the paper it has loaded by default, whatever sizes
// its driver also lists first or the client library would guess (Letter, then A4).
// Only the inch square's place and size tell a label at its size from one enlarged
// and cropped by the printer: both fill a 4 x 6 inch sheet with ink.
TEST_F(PaperGeometry, TheLabelIsDrawnOnTheDefaultPaperOfEachQueue) {
  ASSERT_TRUE(cups->add_label_queue("generic-4x6"));
  ASSERT_TRUE(cups->add_queue("zebra", "drv:///sample.drv/zebra.ppd", {"PageSize=w288h432"}));
  ASSERT_TRUE(cups->add_queue("dymo", "drv:///sample.drv/dymo.ppd"));
  ASSERT_TRUE(cups->add_queue("letter"));
  ASSERT_TRUE(cups->add_queue("a4", "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd", {"PageSize=A4"}));
  ASSERT_TRUE(cups->add_queue("raw", ""));
  constexpr double mm = 72 / 25.4;
  const double dymo_width = 28.58 * mm;  // 28.58 x 88.9 mm address labels
  struct Case {
    const char* queue;
    PaperSize paper;
    double scale;
  };
  for (const auto& c : {
           Case{"generic-4x6", {288, 432}, 1},                 // Letter is listed too
           Case{"zebra", {288, 432}, 1},                       // 1.25 x 0.25 in is listed first
           Case{"dymo", {dymo_width, 252}, dymo_width / 288},  // its default is not its first size
           Case{"letter", {612, 792}, 792.0 / 432},            // enlarged until the height meets the edge
           Case{"a4", {210 * mm, 297 * mm}, 297 * mm / 432},   // the size its name gives, not the driver's rounding
           Case{"raw", {288, 432}, 1},                         // names no paper: the document as it is
       }) {
    SCOPED_TRACE(c.queue);
    print(c.queue, testing::marked_label_pdf());
    const Ink ink = ink_of(spooled(c.queue), 4);
    EXPECT_NEAR(ink.width, c.paper.width, 0.05);
    EXPECT_NEAR(ink.height, c.paper.height, 0.05);
    for (auto [got, want] : {std::pair(ink.x0, 36 * c.scale), std::pair(ink.y0, 36 * c.scale),
                             std::pair(ink.x1, 108 * c.scale), std::pair(ink.y1, 108 * c.scale)})
      EXPECT_NEAR(got, want, 0.5);
  }
}

// A queue may give its default only as a media-col collection, x across and y down
// in hundredths of a millimetre; a range (a roll cut to length) is no paper size.
TEST(MediaColSize, OnlyAWholeMediaSizeGivesPaper) {
  struct Case {
    const char* what;
    std::function<void(ipp_t*)> add_dimensions;
    std::optional<PaperSize> paper;
  };
  for (const auto& c : std::vector<Case>{
           {"4 x 6 in",
            [](ipp_t* size) {
              ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 10160);
              ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", 15240);
            },
            PaperSize{288, 432}},
           {"a roll",
            [](ipp_t* size) {
              ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 10160);
              ippAddRange(size, IPP_TAG_ZERO, "y-dimension", 2540, 50800);
            },
            std::nullopt},
           {"no media-size", nullptr, std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    ipp_t* media_col = ippNew();
    ippAddInteger(media_col, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", 0);
    if (c.add_dimensions) {
      ipp_t* size = ippNew();
      c.add_dimensions(size);
      ippAddCollection(media_col, IPP_TAG_ZERO, "media-size", size);
      ippDelete(size);
    }
    ipp_t* printer = ippNew();
    ipp_attribute_t* attribute = ippAddCollection(printer, IPP_TAG_PRINTER, "media-col-default", media_col);
    ippDelete(media_col);
    const auto paper = platform::media_col_size(attribute);
    ASSERT_EQ(paper.has_value(), c.paper.has_value());
    if (paper) {
      EXPECT_DOUBLE_EQ(paper->width, c.paper->width);
      EXPECT_DOUBLE_EQ(paper->height, c.paper->height);
    }
    ippDelete(printer);
  }
  EXPECT_FALSE(platform::media_col_size(nullptr));
}

// The contents of the first page's first form, as the placed document holds them.
std::string first_form_contents(const std::string& pdf) {
  QPDF reader;
  reader.processMemoryFile("placed", pdf.data(), pdf.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(reader).getAllPages().front();
  for (auto& [name, form] : page.getFormXObjects()) {
    auto data = form.getStreamData();
    return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
  }
  return {};
}

// A bar whose edges lie on 203 dpi dots only when written to seven decimals: a
// writer that rounds them moves the edges off the dots and the printer widens the bar.
constexpr const char* kBarOnDots = "0 0 0 rg 85.8325123 100 0.7093596 50 re f\n";

std::string one_page_pdf(double width, double height, const std::string& contents) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /Resources << >> >>"));
  page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({0, 0, width, height}));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, contents));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

TEST(PlaceOnPaper, ALabelOnItsOwnPaperGoesAsItIsAndAScaledOneKeepsWhatItDrew) {
  const std::vector<std::uint8_t> two = testing::label_pdf(2);
  const std::string label(two.begin(), two.end());
  EXPECT_EQ(platform::place_on_paper(label, {288, 432}), label);
  EXPECT_EQ(platform::place_on_paper(label, {288.02, 431.98}), label);  // the paper's name rounds its size

  auto placed = platform::place_on_paper(label, {612, 792});
  ASSERT_TRUE(placed) << placed.error();
  GBytes* data = g_bytes_new(placed->data(), placed->size());
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
  g_bytes_unref(data);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(poppler_document_get_n_pages(doc), 2);
  g_object_unref(doc);

  for (PaperSize paper : {PaperSize{612, 792}, PaperSize{288, 500}}) {
    auto bar = platform::place_on_paper(one_page_pdf(288, 432, kBarOnDots), paper);
    ASSERT_TRUE(bar) << bar.error();
    EXPECT_EQ(first_form_contents(*bar), kBarOnDots) << paper.width << "x" << paper.height;
  }
}

// Readers rebuild a cross-reference table that is missing or points astray from the
// objects themselves; such files are printed as readers show them.
TEST(PlaceOnPaper, ADocumentWhoseCrossReferenceTableIsLostIsRebuiltAndPlaced) {
  const std::string objects =
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Resources << >> /Contents 4 0 R >> endobj\n"
      "4 0 obj << /Length 25 >> stream\n0 0 0 rg 10 10 50 50 re f\nendstream endobj\n";
  const std::string trailer = "trailer << /Root 1 0 R /Size 5 >>\n";
  for (const std::string& lost :
       {objects + trailer + "%%EOF\n", objects + trailer + "startxref\n9999\n%%EOF\n",
        objects + "xref\n0 5\n" + trailer + "startxref\n" + std::to_string(objects.size()) + "\n%%EOF\n"}) {
    EXPECT_TRUE(platform::check_pdf_document(lost)) << lost;
    EXPECT_EQ(platform::place_on_paper(lost, {288, 432}), lost);
    auto placed = platform::place_on_paper(lost, {162, 540});
    ASSERT_TRUE(placed) << placed.error();
    EXPECT_EQ(first_form_contents(*placed), "0 0 0 rg 10 10 50 50 re f");
  }
}

TEST(PlaceOnPaper, AnythingButAPdfWithPagesIsRefused) {
  for (const std::string& bad : {std::string(), std::string("label: 4x6\n"), std::string("%PDF-1.7\n%%EOF\n"),
                                 one_page_pdf(288, 432, "").substr(0, 40)}) {
    EXPECT_FALSE(platform::place_on_paper(bad, {612, 792})) << bad;
    EXPECT_FALSE(platform::place_on_paper(bad, {288, 432})) << bad;
    EXPECT_FALSE(platform::check_pdf_document(bad)) << bad;
  }
}

}  // namespace
}  // namespace ve
