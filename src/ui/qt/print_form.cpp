#include "ui/qt/print_form.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

#include "ui/qt/qt_text.h"

namespace ui::qt {

std::function<void(QPrintPreviewDialog&, QPrinter&)> print_preview_hook;

namespace {

// The form comes out at its size on the screen (a screen pixel is 1/dpi inch), made
// smaller only when it would not fit on the page.
void paint_image(QPrinter& printer, const QPixmap& image, int screen_dpi, QWidget* view) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    const QString pdf = printer.outputFileName();
    QMessageBox::warning(view, view->windowTitle(),
                         pdf.isEmpty() ? words("印刷できません") : words("印刷できません: %1").arg(pdf));
    return;
  }
  const QSizeF on_screen = image.deviceIndependentSize();
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  double scale = printer.resolution() / static_cast<double>(screen_dpi);
  if (on_screen.width() * scale > page.width()) scale = page.width() / on_screen.width();
  if (on_screen.height() * scale > page.height()) scale = page.height() / on_screen.height();
  painter.drawPixmap(QRectF(QPointF(0, 0), on_screen * scale), image, QRectF(image.rect()));
  painter.end();
}

}  // namespace

void print_form_image(host::ModalForm&, QWidget* view) {
  if (!view) return;
  // The image is taken first, so that the preview lying over it is not in it.
  const QPixmap image = view->grab();
  const int dpi = view->logicalDpiX();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(view->windowTitle());
  QPrintPreviewDialog preview(&printer, view);
  preview.setObjectName(QStringLiteral("PrintPreview"));
  preview.setWindowTitle(words("印刷プレビュー: %1").arg(view->windowTitle()));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&](QPrinter* p) { paint_image(*p, image, dpi, view); });
  if (print_preview_hook) {
    print_preview_hook(preview, printer);
  } else {
    preview.exec();
  }
}

}  // namespace ui::qt
