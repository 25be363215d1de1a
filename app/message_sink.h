#pragma once
// Where the program's messages go: one modal box with an OK button each on a
// desktop, one line each on standard error without a display. Tests put a
// recording sink in their place, so no test waits for a box to be closed.

#include "app/native_path.h"

#include <QString>

#include <string>

namespace kwx::app {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows one message, with the exclamation icon, and returns when the user
    // has seen it.
    virtual void showMessage(const QString& text) = 0;
    // The same without an icon (the per-channel files and their PCA). Sinks
    // without icons show the text.
    virtual void showPlainMessage(const QString& text) { showMessage(text); }
    // A message from the core or the command line, in UTF-8 as the core's paths.
    virtual void showMessageBytes(const std::string& text) { showMessage(fromCoreText(text)); }
    // A notice in a box of its own with this caption and an exclamation icon
    // (the eigen routine's "did not converge"). Sinks without captions show the text.
    virtual void showNotice(const QString& text, const QString& caption) {
        (void)caption;
        showMessage(text);
    }
};

// A modal message box with an OK button, owned by the active window.
class MessageBoxSink : public MessageSink {
public:
    void showMessage(const QString& text) override;
    void showPlainMessage(const QString& text) override;
    void showNotice(const QString& text, const QString& caption) override;
};

// The text and a newline on standard error.
class StandardErrorSink : public MessageSink {
public:
    void showMessage(const QString& text) override;
    // Passed on byte for byte, so that any path reads as the user typed it.
    void showMessageBytes(const std::string& text) override;
};

}  // namespace kwx::app
