#pragma once
// Test harness for the NFC encoder (reader model 1): starts the PN532 emulator on a
// card dump file and points the reader settings at its pseudo-terminal
// (Settings().ReaderDevice[Settings().ReaderPort], ReaderType 1), or leaves them alone
// for an encoder that a card operation is handed (Reader()); the destructor stops the
// emulator and restores the settings. Every block the reader writes lands in the dump
// file at once.
//
//   TEmulatedReader reader(home.File("card.mfd"));
//   ASSERT_TRUE(reader.Ok()) << qPrintable(reader.Error());
//   ... WriteCard / ReadCard ...
//   reader.Emulator().SetCardPresent(false);   // the card is taken away
//
// Link with zv_pn532emu (and zv_card for the device itself).
#include "card/uCardDevice.h"
#include "config/uSettings.h"
#include "tools/pn532emu/uPn532Emulator.h"

#include <QString>
#include <string>

class TEmulatedReader {
public:
    enum class TSettingsUse { Pointed, Untouched };
    explicit TEmulatedReader(const QString& cardFile, TSettingsUse use = TSettingsUse::Pointed)
        : m_pointed(use == TSettingsUse::Pointed)
    {
        std::string error;
        m_ok = m_emulator.LoadCard(cardFile.toStdString(), &error) && m_emulator.Start(&error);
        m_error = QString::fromStdString(error);
        if (!m_pointed) return;
        TSettings& s = Settings();
        m_port = (s.ReaderPort >= 0 && s.ReaderPort < 4) ? s.ReaderPort : 0;
        s.ReaderPort = m_port;
        m_oldDevice = s.ReaderDevice[m_port];
        m_oldType = s.ReaderType;
        m_oldTypeInUse = s.ReaderTypeInUse;
        if (m_ok)
            s.ReaderDevice[m_port] = QString::fromStdString(m_emulator.PtyPath());
        s.ReaderType = 1;
        s.ReaderTypeInUse = 1;
    }
    ~TEmulatedReader()
    {
        m_emulator.Stop();
        if (!m_pointed) return;
        TSettings& s = Settings();
        s.ReaderDevice[m_port] = m_oldDevice;
        s.ReaderType = m_oldType;
        s.ReaderTypeInUse = m_oldTypeInUse;
    }
    TEmulatedReader(const TEmulatedReader&) = delete;
    TEmulatedReader& operator=(const TEmulatedReader&) = delete;

    bool Ok() const { return m_ok; }
    QString Error() const { return m_error; }
    TPn532Emulator& Emulator() { return m_emulator; }
    QString PtyPath() const { return QString::fromStdString(m_emulator.PtyPath()); }
    // This encoder, as a card operation is given it.
    TCardReader Reader() const
    {
        TCardReader reader;
        reader.Model = 1;
        reader.Device = PtyPath();
        return reader;
    }

private:
    TPn532Emulator m_emulator;
    bool m_pointed = true;
    bool m_ok = false;
    QString m_error;
    int m_port = 0;
    QString m_oldDevice;
    int m_oldType = 0;
    int m_oldTypeInUse = 0;
};
