#pragma once

#include "link/ModbusCmdCompletion.h"

#include <QObject>

// The kit's hardware, firmware and data revisions and two checksums, read
// as plain registers outside the command protocol (genModbusReadWriteForm).
class TestkitVersionInfo : public QObject
{
    Q_OBJECT

public:
    // From the plain read's base register: eight registers, 40100 to 40107.
    static constexpr int kVersionRegisterOffset = 100;
    static constexpr int kVersionRegisterCount = 8;

    explicit TestkitVersionInfo(QObject *parent = nullptr);
    ~TestkitVersionInfo() override;

    void getVersionInfo();

signals:
    // errCode: the plain read's failure code; the read has no link step.
    void handleFailedToComplete(int errCode);
    // Signed 16-bit words as the registers hold them; register 40101 is read
    // but carries nothing the program shows.
    void versionInfoObtained(int hardwareRev, int appRev, int bootLoaderRev, int mmiDataRev, int eepromDataRev,
                             int appCrc, int bootLoaderCrc);

private:
    // The read's completion side, apart from the signal of the same name.
    class Completion : public ModbusCmdCompletion
    {
    public:
        explicit Completion(TestkitVersionInfo &service) : m_service(service) {}
        void handleCompletedOK() override;
        void handleFailedToComplete(int errorCode) override;

    private:
        TestkitVersionInfo &m_service;
    };

    void readCompleted();

    Completion m_completion{*this};
};
