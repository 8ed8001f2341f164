#include "MessageBoxes.h"

#include "AppTitle.h"
#include "Display.h"

#include <QEvent>
#include <QShowEvent>
#include <QWindow>

namespace {

// A message box centred on the screen, as Windows places one, whatever its parent. Qt would
// centre the box on its parent, and before the box has taken its final size or been framed.
class ScreenCentredBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its final size here.
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        move(centredOnScreen(screen(), frameGeometry().size()));
        m_framePending = true;
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }

    // Once the window system has framed the box it is centred again by its real frame. Where the
    // platform reports no frame, the first placement stands.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_framePending && watched == windowHandle() && event->type() == QEvent::Expose) {
            const QMargins frame = windowHandle()->frameMargins();
            if (!frame.isNull()) {
                m_framePending = false;
                windowHandle()->setFramePosition(centredOnScreen(screen(), size().grownBy(frame)));
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    bool m_framePending = false;
};

} // namespace

void execMessageBox(QWidget* parent, const MessageBoxRequest& box) {
    ScreenCentredBox dialog(box.icon, box.caption, box.text, QMessageBox::Ok, parent);
    dialog.exec();
}

QString withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

MessageBoxRequest errorBox(const QString& message) {
    return {QMessageBox::Critical, applicationTitle(), withFullStop(message)};
}
