#pragma once
// Keyboard and input-method events of the phone window, turned into the editing commands
// of the text input that has the focus (the back end and the tests' typing use this one
// path), and the answers the input method asks of that input.
#include <QVariant>

class QInputMethodEvent;
class QKeyEvent;
class QWindow;

namespace platform::qt {

// A key press: the editing keys (arrows, Home and End, deletion, return), the edit
// shortcuts (copy, cut, paste, select all) and typed text. True when the focused input
// took it.
bool deliverKeyPress(const QKeyEvent& event);
// The input method's composition (preedit) and committed text, for Chinese and any other
// composed input. True when a focused input took it.
bool deliverInputMethod(const QInputMethodEvent& event);
// What the input method asks of the focused input. A secure input tells it that the text
// is hidden and hands it no text at all.
QVariant inputMethodQuery(Qt::InputMethodQuery query);

// Connects the desktop to the phone's text input: the pasteboard to the clipboard, and
// the input method to the keyboard's focus on `window`.
void installTextInput(QWindow* window);

}  // namespace platform::qt
