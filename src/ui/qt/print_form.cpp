#include "ui/qt/print_form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include "ui/qt/qt_text.h"

namespace ui::qt {

std::function<QString()> print_to_pdf_hook;

namespace {

// With no printer set up, the image goes into a PDF file the person names; empty for cancel.
QString ask_pdf_file(QWidget* view) {
  const QString suggested = QDir::current().filePath(view->windowTitle() + QStringLiteral(".pdf"));
  QString name = QFileDialog::getSaveFileName(view, words("PDF ファイルに印刷"), suggested,
                                              QStringLiteral("PDF (*.pdf *.PDF)"));
  if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".pdf");
  return name;
}

}  // namespace

void print_form_image(host::ModalForm&, QWidget* view) {
  if (!view) return;
  // The image is taken first, so that no dialog asked for below lies over it.
  const QPixmap image = view->grab();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(view->windowTitle());
  QString pdf;
  if (print_to_pdf_hook) {
    pdf = print_to_pdf_hook();
    if (pdf.isEmpty()) return;
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    pdf = ask_pdf_file(view);
    if (pdf.isEmpty()) return;
  }
  if (!pdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (!print_to_pdf_hook) {
      QMessageBox::warning(view, view->windowTitle(),
                           pdf.isEmpty() ? words("印刷できません") : words("印刷できません: %1").arg(pdf));
    }
    return;
  }
  // The form comes out at its size on the screen (a screen pixel is 1/dpi inch), made
  // smaller only when it would not fit on the page.
  const QSizeF on_screen = image.deviceIndependentSize();
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  double scale = printer.resolution() / static_cast<double>(view->logicalDpiX());
  if (on_screen.width() * scale > page.width()) scale = page.width() / on_screen.width();
  if (on_screen.height() * scale > page.height()) scale = page.height() / on_screen.height();
  painter.drawPixmap(QRectF(QPointF(0, 0), on_screen * scale), image, QRectF(image.rect()));
  painter.end();
}

}  // namespace ui::qt
