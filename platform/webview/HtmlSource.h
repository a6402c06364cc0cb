// Small edits of HTML text for the plain view, which renders a held source instead of a live
// document: finding an element's content by id, inlining local frames, marking in-page anchors.
// Tolerant of the loose HTML of hand-written pages (unquoted attributes, any case).
#pragma once

#include <QString>

#include <functional>

namespace htmlsource {

// The content range [begin, end) of the element whose id attribute is `id` (quoted or not), up to
// its matching end tag; false when there is no such element, it is a void element (img, br, ...)
// or its end tag is missing.
bool FindElementContent(const QString& html, const QString& id, int* begin, int* end);

// The value of attribute `name` inside one start tag's text ("<a href=x id='y'>"), or a null
// string when absent.
QString AttributeValue(const QString& tag, const QString& name);

// The inner part of <body> (the whole text when there is none).
QString BodyOf(const QString& html);

// Replaces each <iframe ...>...</iframe> whose src `load` can read (it returns a null string when
// not) with a <div> holding that page's body, keeping the frame's id and name.
QString InlineFrames(const QString& html, const std::function<QString(const QString& src)>& load);

// Anchors with href "#" get href "#<prefix><id>", the first id inside them (else the anchor's
// own), so a click on one can be reported as a click on that element.
QString MarkInPageAnchors(const QString& html, const QString& prefix);

// The page colour of <body bgcolor=...> or <body style="background[-color]: ...">, if any.
QString BodyBackground(const QString& html);

}  // namespace htmlsource
