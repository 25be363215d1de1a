/*
 * Joins the messages of a run into one text.
 */
#include "faces/kept_messages.h"

namespace kwx {

void KeptMessages::message(const RunMessage& message) {
    // The break goes before each later message, so none is added at the end.
    if (!text_.empty()) text_ += '\n';
    text_ += message.text;
}

}  // namespace kwx
