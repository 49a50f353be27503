/*
 * Connects the focused text input to Qt's key events, input method and clipboard. installTextInput
 * records the window used to scale coordinates and backs the general pasteboard with the Qt
 * clipboard. It also resets, then shows or hides, the input method on each focus change.
 * deliverKeyPress and deliverInputMethod turn events into editing calls and return false when no
 * input has focus, leaving the event to the caller; after a change they have the input method
 * query again. inputMethodQuery answers that query from the focused input, hiding text and
 * positions for secure entry.
 */
#include "platform/qt/text_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QWindow>

#include "platform/foundation/text.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_input.h"

namespace platform::qt {

namespace {

// A QPointer turns null when its window is destroyed; pointsPerUnit then falls back to 1.
QPointer<QWindow> g_window;

// Points of the phone per unit of the desktop window.
double pointsPerUnit() {
  if (!g_window || g_window->width() <= 0) return 1;
  // For example, a 375-point screen in a 750-unit window gives 0.5.
  return ui::Device::current().screenSize().width / g_window->width();
}

Qt::InputMethodHints hintsFor(const ui::TextInput& input) {
  // Secure entry overrides any keyboard type.
  if (input.isSecureTextEntry())
    return Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  switch (input.keyboardType()) {
    case ui::KeyboardType::NumberPad: return Qt::ImhDigitsOnly;
    case ui::KeyboardType::DecimalPad: return Qt::ImhFormattedNumbersOnly;
    case ui::KeyboardType::PhonePad: return Qt::ImhDialableCharactersOnly;
    case ui::KeyboardType::EmailAddress: return Qt::ImhEmailCharactersOnly;
    case ui::KeyboardType::URL: return Qt::ImhUrlCharactersOnly;
    default: return Qt::ImhNone;
  }
}

// Typed text without control characters.
std::string printable(const QString& s) {
  QString out;
  for (QChar c : s)
    if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out += c;
  return out.toStdString();
}

void inputChanged() {
  if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImQueryInput | Qt::ImHints | Qt::ImEnabled);
}

}  // namespace

bool deliverKeyPress(const QKeyEvent& e) {
  auto input = ui::Keyboard::focusedInput();
  if (!input) return false;
  // Shift extends the selection when moving the caret.
  const bool shift = e.modifiers() & Qt::ShiftModifier;
  // Standard sequences are checked first, so a Copy chord never types its letter.
  if (e.matches(QKeySequence::Copy)) input->copy();
  else if (e.matches(QKeySequence::Cut)) input->cut();
  else if (e.matches(QKeySequence::Paste)) input->paste();
  else if (e.matches(QKeySequence::SelectAll)) input->selectAll();
  else {
    switch (e.key()) {
      case Qt::Key_Backspace: input->deleteBackward(); break;
      case Qt::Key_Delete: input->deleteForward(); break;
      case Qt::Key_Return:
      case Qt::Key_Enter: input->insertText("\n"); break;
      case Qt::Key_Left: input->moveCaret(ui::CaretMove::Left, shift); break;
      case Qt::Key_Right: input->moveCaret(ui::CaretMove::Right, shift); break;
      case Qt::Key_Up: input->moveCaret(ui::CaretMove::Up, shift); break;
      case Qt::Key_Down: input->moveCaret(ui::CaretMove::Down, shift); break;
      case Qt::Key_Home: input->moveCaret(ui::CaretMove::LineStart, shift); break;
      case Qt::Key_End: input->moveCaret(ui::CaretMove::LineEnd, shift); break;
      default: {
        // Other Ctrl or Meta chords are left to the caller rather than typed.
        if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        const std::string typed = printable(e.text());
        // Keys with no printable text are left unhandled.
        if (typed.empty()) return false;
        input->insertText(typed);
      }
    }
  }
  inputChanged();
  return true;
}

bool deliverInputMethod(const QInputMethodEvent& e) {
  auto input = ui::Keyboard::focusedInput();
  if (!input) return false;
  // replacementStart is relative to the caret and clamped at 0. With the caret at 5, start -2 and
  // length 2, it selects 3 to 5 before the commit string is inserted.
  if (e.replacementLength() > 0) {
    // The input method rewrites text around the caret before committing.
    const auto caret = static_cast<long long>(input->selectedRange().location);
    const long long from = std::max(0LL, caret + e.replacementStart());
    input->setSelectedRange({static_cast<std::size_t>(from), static_cast<std::size_t>(e.replacementLength())});
  }
  if (!e.commitString().isEmpty()) input->insertText(e.commitString().toStdString());
  const QString preedit = e.preeditString();
  if (preedit.isEmpty()) {
    input->unmarkText();
  } else {
    // The cursor defaults to the end of the preedit unless a Cursor attribute sets it.
    std::size_t cursor = static_cast<std::size_t>(preedit.size());
    for (const auto& a : e.attributes())
      if (a.type == QInputMethodEvent::Cursor) cursor = static_cast<std::size_t>(std::max(0, a.start));
    input->setMarkedText(preedit.toStdString(), cursor);
  }
  inputChanged();
  return true;
}

QVariant inputMethodQuery(Qt::InputMethodQuery query) {
  auto input = ui::Keyboard::focusedInput();
  // Answered even with no focused input, so the input method can learn it is disabled.
  if (query == Qt::ImEnabled) return static_cast<bool>(input);
  if (!input) return {};
  const bool secure = input->isSecureTextEntry();
  switch (query) {
    case Qt::ImHints: return static_cast<int>(hintsFor(*input));
    case Qt::ImCursorRectangle: {
      const Rect r = input->caretRectInWindow();
      // Converts points to window units; 0.5 points per unit gives k 2, doubling each value.
      const double k = 1 / pointsPerUnit();
      return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    }
    case Qt::ImCursorPosition:
      // Secure entry reports no positions or text to the input method.
      return secure ? 0 : static_cast<int>(input->selectedRange().end());
    case Qt::ImAnchorPosition:
      return secure ? 0 : static_cast<int>(input->selectedRange().location);
    case Qt::ImSurroundingText:
      return secure ? QString() : QString::fromStdString(input->text());
    case Qt::ImCurrentSelection: {
      if (secure) return QString();
      const auto r = input->selectedRange();
      return QString::fromStdString(text::substring(input->text(), r.location, r.length));
    }
    case Qt::ImMaximumTextLength: return QVariant();
    default: return {};
  }
}

void installTextInput(QWindow* window) {
  g_window = window;
  ui::Pasteboard::Backend clipboard;
  clipboard.read = []() -> std::optional<std::string> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // No clipboard data or no text reads as nullopt.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
  };
  clipboard.write = [](const std::string& s) { QGuiApplication::clipboard()->setText(QString::fromStdString(s)); };
  ui::Pasteboard::general().setBackend(std::move(clipboard));
  ui::Keyboard::shared().setFocusObserver([] {
    auto* im = QGuiApplication::inputMethod();
    if (!im) return;
    // A composition in progress belongs to the input that just lost the focus.
    im->reset();
    im->update(Qt::ImQueryAll);
    // The input method is shown only when some input holds the focus.
    if (ui::Keyboard::focusedInput()) im->show();
    else im->hide();
  });
}

}  // namespace platform::qt
