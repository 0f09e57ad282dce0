#pragma once

// The drive's wire format: command frames with their checksum, the hexadecimal
// helpers, and the shape rules that tell a complete reply from a partial or
// garbled one. Every sender builds and judges its traffic with these.

#include <QString>

// The frame body followed by its two-digit checksum (byte sum modulo 256, in
// uppercase hexadecimal).
QString FrameChecksum(const QString& body);

// Unsigned value of a text of hexadecimal digits ("FFFF" is 65535, never -1).
// Characters outside 0-9/A-F/a-f count as 0.
double HexToNumber(const QString& hex);

// The text left-padded with "0" to the width; a longer text is never cut.
QString PadLeftZeros(const QString& text, int width);

// Ready-to-send frames from a numeric address (and data word).
QString ReadFrameFor(int address);
QString LongReadFrameFor(int address);
QString WriteFrameFor(int address, int word);

// Reply shapes as they stand in the receive buffer; the value digits must be
// hexadecimal digits (either case).
//  read reply:       "%" + 4 hex digits + 2 characters (7 in all)
//  32-bit reply:     "%" + 8 hex digits + 2 characters (11 in all); an 8th
//                    character "%" means two short replies ran together
//  acknowledgement:  exactly "%"
bool IsReadReply(const QString& buffer);
bool IsLongReadReply(const QString& buffer);
bool IsWriteAck(const QString& buffer);
// Starts with "%" but is shorter than a read reply: possibly still arriving.
bool IsPartialReply(const QString& buffer);

// The payload of a read reply (characters 2 to 5) and of a 32-bit reply (2 to 9).
QString ReadReplyPayload(const QString& buffer);
QString LongReplyPayload(const QString& buffer);

// Two's complement views of a 16-bit and a 32-bit unsigned value.
double SignedWord(double unsignedValue);
double SignedLong(double unsignedValue);
