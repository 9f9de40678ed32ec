#pragma once

#include "link/KitService.h"

#include <QVector>

#include <array>
#include <memory>

class breaker;

// Works the kit's breaker scanner: switches it on and off, reads the breaker
// and trip-unit configuration the kit finds, learns which values the kit
// accepts for each of the 20 parameter slots (the valid-options walk) and
// clears a scan error. The test window shares one instance; the console
// creates its own. Each public call ends in exactly one signal.
class BreakerParamsMgr : public KitService
{
    Q_OBJECT

public:
    enum PendingOp {
        OpStartScanner = 0,
        OpStopScanner = 1,
        OpReadParameters = 2,
        OpValidOptions = 3,
        OpClearScanError = 4
    };

    static constexpr int kSlotCount = 20;

    static BreakerParamsMgr *instance();

    explicit BreakerParamsMgr(QObject *parent = nullptr);
    ~BreakerParamsMgr() override;

    // Index 0 to 19; any other throws std::out_of_range and changes nothing.
    QVector<float> validFloatOptions(int Index) const;
    QVector<quint8> validByteOptions(int Index) const;
    QVector<QVector<float>> validListOptions(int Index) const;
    int numValidOptions(int Index) const;

    // The service's own record, not a copy: a window fills it before a
    // parameter read and the reply refills the same object.
    ::breaker &breaker();

    qint32 fixedMask() const { return m_fixedMask; }
    bool isHardwareConnected() const { return m_isHardwareConnected; }

    void startScanningBreaker();
    // Sends nothing and raises scannerStopped at once while the scanner was
    // never started.
    void stopScanningBreaker();
    // validsListQualifier 0: the parameters only; 1: also the options of slots
    // 0 to 6; 2: of slots 7 to 19; anything else: of slots 0 to 19.
    void updateBreakerParameters(int validsListQualifier);
    void clearBreakerParamScanError(int theErrToClear);

    // The request code of a slot: its kind in the high byte (1 byte values,
    // 2 float values or a sub-list, 0 a list header), the slot in the low byte.
    static int requestCode(int slot);

signals:
    void dataObtained(int listsIncluded);
    void scannerStopped();
    void scannerStarted(bool needToTurnOffScannerWhenFinished);
    void errorAtTestkit(int errCode);
    void wrongDataVersionFromTestkit(int rcvdVersionNumber);
    void noHardwareConnected();
    void clearBreakerScanErrorCalled();

private:
    struct Slot
    {
        int numValidOptions = 0;
        QVector<float> floats;
        QVector<quint8> bytes;
        QVector<QVector<float>> lists;
    };

    const Slot &slot(int Index) const;
    void sendValidOptionsRequest();
    void replyReceived() override;
    void parametersReplied();
    void validOptionsReplied();
    void storeSubList(int values);
    // The slot after the current one, or false when the walk is over.
    bool advanceWalk();
    // A sub-list slot whose header announced no ranges has nothing to ask for.
    bool subListHasNoRanges() const;

    std::unique_ptr<::breaker> m_breaker;
    qint32 m_fixedMask = 0;
    bool m_isHardwareConnected = false;
    std::array<Slot, kSlotCount> m_slots{};

    PendingOp m_pendingOp = OpStartScanner;
    int m_validsListQualifier = 0;
    bool m_scannerTurnedOn = false;
    int m_currentSlot = 0;
    qint16 m_currentSubList = 0;
    qint16 m_lastSubList = 0;
    int m_theErrToClear = 0;
};
