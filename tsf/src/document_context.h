// What the text service needs of a document, in its own terms: edit
// sessions, and inside one (under its edit cookie) the text before the
// selection, the composition (start, set its text, end, its rectangle),
// insertion at the selection, and the selection as a range to capture and
// compare. Every operation answers an HRESULT, so an edit plan stops at the
// first failure. Writing operations put the caret after what they wrote.
//
// A COM-lite interface: on Windows an adapter over ITfContext, ITfRange and
// ITfComposition; on Linux the simulated document, also across the
// library's boundary, so arguments are plain values and caller-owned
// buffers. Used on the host's UI thread only.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"
#include "tsf/src/interfaces.h"

namespace kiv::tsf {

// A screen rectangle, laid out as the system's RECT.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// An open composition, made by a document's start_composition; only that
// document can act on it.
class Composition : public ComUnknown {
 protected:
  ~Composition() = default;
};

// A stretch of a document, made by its selection().
class TextRange : public ComUnknown {
 protected:
  ~TextRange() = default;
};

class DocumentContext : public ComUnknown {
 public:
  // Asks for a session under `client`: the framework calls the session's
  // DoEditSession now (a synchronous grant) or later (the call answers
  // TF_S_ASYNC); `session_result` receives DoEditSession's result or why
  // the lock was refused.
  virtual HResult KIV_COM_CALL request_edit_session(ClientId client, ComEditSession* session,
                                                    uint32_t flags, HResult* session_result) = 0;

  // At most `max_units` UTF-16 units before the start of the selection,
  // written into `buffer` (at most `capacity` units) with their count.
  virtual HResult KIV_COM_CALL read_before_selection(EditCookie cookie, uint32_t max_units,
                                                     char16_t* buffer, uint32_t capacity,
                                                     uint32_t* length) = 0;
  // Starts a composition over the selection, reporting its end to `sink`.
  // A document that refuses one succeeds with a null composition.
  virtual HResult KIV_COM_CALL start_composition(EditCookie cookie, ComCompositionSink* sink,
                                                 Composition** out) = 0;
  // Replaces the composition's text; the caret goes after it.
  virtual HResult KIV_COM_CALL set_composition_text(EditCookie cookie, Composition* composition,
                                                    const char16_t* text, uint32_t length) = 0;
  virtual HResult KIV_COM_CALL end_composition(EditCookie cookie, Composition* composition) = 0;
  // The screen rectangle of the composition's text.
  virtual HResult KIV_COM_CALL composition_rect(EditCookie cookie, Composition* composition,
                                                Rect* out) = 0;
  // Replaces the selection with the text; the caret goes after it.
  virtual HResult KIV_COM_CALL insert_at_selection(EditCookie cookie, const char16_t* text,
                                                   uint32_t length) = 0;
  // The current selection; a null range when the document has none.
  virtual HResult KIV_COM_CALL selection(EditCookie cookie, TextRange** out) = 0;
  // Whether the two ranges start and end at the same places; false when
  // either cannot be compared.
  virtual HResult KIV_COM_CALL same_range(EditCookie cookie, TextRange* a, TextRange* b,
                                          Bool* same) = 0;

 protected:
  ~DocumentContext() = default;
};

// How a document context answers QueryInterface on Linux, where the host's
// objects cross into the library as COM-lite objects.
inline constexpr Guid kIidDocumentContext = {0xE9C6EC5F, 0x83D7, 0x4B6F,
                                             {0xBE, 0x03, 0xE3, 0x92, 0x0D, 0x9A, 0x48, 0x0A}};

}  // namespace kiv::tsf
