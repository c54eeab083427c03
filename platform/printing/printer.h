// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <memory>

enum class TPrinterOrientation { Portrait, Landscape };

struct TFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10; // points, converted with the device's vertical resolution
    bool Bold = false;
    QColor Color = Qt::black;
};

struct TPen {
    int Width = 1; // pixels; 0 is the thinnest line the device makes
    QColor Color = Qt::black;
};

struct TBrush {
    QColor Color = Qt::white;
};

// The drawing surface of a printed page, in the device's pixels, the origin at the top-left
// corner of the printable area.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    TFont Font;
    TPen Pen;
    TBrush Brush;

    // Writes text with its top-left corner at (x, y), opaque on the brush colour.
    virtual void TextOut(int x, int y, const QString &text) = 0;
    // Writes text followed by suffix with its top-left corner at (x, y), over what is drawn
    // there, ending before x = right: a text too long loses its end to an ellipsis, the suffix
    // is kept whole. Nothing is written where not even the suffix fits.
    virtual void TextOutWithin(
        int x, int y, int right, const QString &text, const QString &suffix = {})
        = 0;
    // A line from (x1, y1) to (x2, y2) with the pen.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // Fills left..right, top..bottom with the brush, right and bottom edges excluded.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    // Outlines with the pen and fills with the brush, right and bottom edges excluded.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
};

// The printer object for the default printer.
class TPrinter {
public:
    virtual ~TPrinter() = default;

    // Fails when there is no default printer or it cannot be queried.
    virtual TPrinterOrientation Orientation() = 0;
    // Applies to documents begun afterwards; fails while a document is open.
    virtual void SetOrientation(TPrinterOrientation orientation) = 0;

    // Opens a document (without title) and its first page.
    virtual void BeginDoc() = 0;
    // Ends the current page and starts the next; pending window events are processed.
    virtual void NewPage() = 0;
    // Ends the last page and hands the document to the spooler; pending window events are
    // processed. Throws when the spooler does not take it.
    virtual void EndDoc() = 0;
    // Discards the open document: nothing reaches the spooler.
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;

    // The printable area in pixels for the orientation in force.
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;

    virtual TCanvas &Canvas() = 0;
};

// The program's printer object, created at first use.
TPrinter &Printer();
// Replaces the program's printer object (tests); returns the previous one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);
// The printer object for the named CUPS destination, or the system's default one when the
// name is empty.
std::unique_ptr<TPrinter> CreateSystemPrinter(const QString &destination = {});
