/*
 * Runs the breaker commands of the kit: scanner start and stop, clearing a scan error, and reading
 * the breaker's parameters with the options valid for them. Each command records a pending
 * operation before it is sent, and the reply is dispatched on that one value, so a second command
 * must not start before the first is answered. A parameter read may continue into a walk over the
 * option slots, one request per slot or sub-list, each reply triggering the next request. The
 * results stay in the slots for the accessors, and dataObtained marks the end of the walk.
 */
#include "link/BreakerParamsMgr.h"

#include "bus/motorolaConvert.h"
#include "link/CommandBlockWriter.h"
#include "link/KitCommandTable.h"
#include "records/breaker.h"

#include <stdexcept>

namespace {

// Byte options take the low byte of one register and floats take two registers. A ListHeader reply
// supplies only the number of sub-lists; the SubList slot after it is then requested once per
// sub-list.
enum SlotKind { ByteValues, FloatValues, ListHeader, SubList };

// Bounds of the walk: qualifier 1 covers slots 0 to 6, qualifier 2 covers 7 to 19, and other
// nonzero qualifiers cover 0 to 19.
constexpr int kLastSystemSlot = 6;
constexpr int kFirstProtectionSlot = 7;
constexpr int kLastSlot = 19;

// The parameter read's reply holds the breaker from register 2, then the
// trip-unit flag and the fixed mask (high word first).
constexpr int kBreakerRegister = 2;

// The form of the valid-options request that carries a sub-list index still
// announces three registers after register 0.
constexpr int kSubListLengthField = 3;

// Each SubList slot must directly follow its ListHeader (8 and 9, 15 and 16, 17 and 18), because
// the walk finds the header as slot - 1.
SlotKind kindOf(int slot)
{
    switch (slot) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 11:
        return ByteValues;
    case 8: case 15: case 17:
        return ListHeader;
    case 9: case 16: case 18:
        return SubList;
    default:
        return FloatValues;
    }
}

int registersPerValue(SlotKind kind)
{
    return kind == FloatValues || kind == SubList ? 2 : 1;
}

} // namespace

BreakerParamsMgr *BreakerParamsMgr::instance()
{
    static BreakerParamsMgr *mgr = new BreakerParamsMgr;
    return mgr;
}

BreakerParamsMgr::BreakerParamsMgr(QObject *parent)
    : KitService(parent)
{
}

BreakerParamsMgr::~BreakerParamsMgr() = default;

// The kind selects the base added to the slot: slot 3 gives 0x103, header 8 stays 8, and its
// sub-list slot 9 gives 0x209.
int BreakerParamsMgr::requestCode(int slot)
{
    switch (kindOf(slot)) {
    case ByteValues:
        return 0x100 + slot;
    case ListHeader:
        return slot;
    case FloatValues:
    case SubList:
        break;
    }
    return 0x200 + slot;
}

const BreakerParamsMgr::Slot &BreakerParamsMgr::slot(int Index) const
{
    if (Index < 0 || Index >= kSlotCount)
        throw std::out_of_range("BreakerParamsMgr: option index outside 0 to 19");
    return m_slots[Index];
}

// For a sub-list slot this is just the sub-list read last; the full set is in validListOptions of
// the header slot before it.
QVector<float> BreakerParamsMgr::validFloatOptions(int Index) const
{
    return slot(Index).floats;
}

QVector<quint8> BreakerParamsMgr::validByteOptions(int Index) const
{
    return slot(Index).bytes;
}

QVector<QVector<float>> BreakerParamsMgr::validListOptions(int Index) const
{
    return slot(Index).lists;
}

int BreakerParamsMgr::numValidOptions(int Index) const
{
    return slot(Index).numValidOptions;
}

::breaker &BreakerParamsMgr::breaker()
{
    // Created on first use. The parameter read sends this same object to the kit and then
    // overwrites it from the reply.
    if (!m_breaker)
        m_breaker = std::make_unique<::breaker>();
    return *m_breaker;
}

void BreakerParamsMgr::startScanningBreaker()
{
    m_pendingOp = OpStartScanner;
    sendCommand(KitCommand::kStartScanner);
}

void BreakerParamsMgr::stopScanningBreaker()
{
    // With no scanner to stop, the signal is emitted inside this call, so a caller must be
    // connected beforehand.
    if (!m_scannerTurnedOn) {
        emit scannerStopped();
        return;
    }
    m_pendingOp = OpStopScanner;
    sendCommand(KitCommand::kStopScanner);
}

// Qualifier 0 ends after the parameters; any other value goes on to the valid options.
void BreakerParamsMgr::updateBreakerParameters(int validsListQualifier)
{
    m_validsListQualifier = validsListQualifier;
    m_pendingOp = OpReadParameters;
    sendCommand(KitCommand::kReadBreakerParameters,
                [this](CommandBlockWriter &block) { block.putBreaker(breaker()); });
}

void BreakerParamsMgr::clearBreakerParamScanError(int theErrToClear)
{
    m_theErrToClear = theErrToClear;
    m_pendingOp = OpClearScanError;
    sendCommand(KitCommand::kClearScanError, [this](CommandBlockWriter &block) { block.put(m_theErrToClear); });
}

void BreakerParamsMgr::sendValidOptionsRequest()
{
    sendCommand(KitCommand::kValidOptions, [this](CommandBlockWriter &block) {
        block.put(requestCode(m_currentSlot));
        // A sub-list request adds the index after the code: sub-list 2 of slot 9 sends 0x209, then
        // 2.
        if (kindOf(m_currentSlot) == SubList) {
            block.put(m_currentSubList);
            block.finish(kSubListLengthField);
        }
    }, false);
}

void BreakerParamsMgr::replyReceived()
{
    switch (m_pendingOp) {
    case OpStartScanner:
        m_scannerTurnedOn = true;
        emit scannerStarted(true);
        break;
    case OpStopScanner:
        emit scannerStopped();
        break;
    case OpReadParameters:
        parametersReplied();
        break;
    case OpValidOptions:
        validOptionsReplied();
        break;
    case OpClearScanError:
        emit clearBreakerScanErrorCalled();
        break;
    }
}

void BreakerParamsMgr::parametersReplied()
{
    if (!replyAccepted<BreakerParamsMgr>(CommandBlockWriter::kBreakerDataVersion))
        return;
    const ModbusRegisterControl &reply = fixedReply();
    // fromTestkit returns how many registers the breaker took, so next is the flag's register and
    // the two mask words follow it.
    const int next = kBreakerRegister + breaker().fromTestkit(reply, kBreakerRegister);
    // Without hardware the sequence ends here: dataObtained is not emitted, and the mask and
    // option slots keep their earlier values.
    if (reply.registerValue(next) == 0) {
        m_isHardwareConnected = false;
        emit noHardwareConnected();
        return;
    }
    m_isHardwareConnected = true;
    // The quint16 casts prevent sign extension. High 0x0001 and low 0x8000 give 0x00018000,
    // whereas a negative low word would fill the upper half with ones.
    const quint32 high = quint16(reply.registerValue(next + 1));
    const quint32 low = quint16(reply.registerValue(next + 2));
    m_fixedMask = qint32((high << 16) | low);

    if (m_validsListQualifier == 0) {
        emit dataObtained(0);
        return;
    }
    m_pendingOp = OpValidOptions;
    m_currentSlot = m_validsListQualifier == 2 ? kFirstProtectionSlot : 0;
    sendValidOptionsRequest();
}

void BreakerParamsMgr::validOptionsReplied()
{
    const SlotKind kind = kindOf(m_currentSlot);
    // The count comes from the fixed reply, which every completion has just
    // read; the link sized the variable read from it. The values are taken
    // only when that read holds them all, so a count the kit changed between
    // the two reads (or a reply the link did not read) never yields stale
    // or missing values.
    const int count = fixedReply().registerValue(0);
    const ModbusRegisterControl &values = variableReply();
    // Register 0 repeats the count and the values follow it, so three floats need 2 * 3 + 1 = 7
    // registers.
    const int perValue = registersPerValue(kind);
    const bool complete = count < 1
                          || (values.registerValue(0) == count
                              && values.registerCount() >= perValue * count + 1);

    // Reset even when the reply is rejected, so options from an earlier walk or the previous
    // sub-list cannot remain.
    Slot &target = m_slots[m_currentSlot];
    target = Slot{};
    target.numValidOptions = complete ? count : 0;

    if (complete && count >= 1) {
        switch (kind) {
        case ByteValues:
            for (int i = 0; i < count; ++i)
                target.bytes.append(quint8(values.registerValue(i + 1) & 0xFF));
            break;
        case FloatValues:
        case SubList:
            // Float i occupies registers 2i + 1 and 2i + 2, so the second one is read from 3 and
            // 4.
            for (int i = 0; i < count; ++i)
                target.floats.append(motorolaConvert::registersToSingle(
                    quint16(values.registerValue(2 * i + 1)), quint16(values.registerValue(2 * i + 2))));
            if (kind == SubList)
                storeSubList(m_currentSlot - 1);
            break;
        case ListHeader:
            // Makes room for the sub-lists, all empty at first, and sets the index range: a count
            // of 4 gives sub-lists 0 to 3.
            target.lists.resize(count);
            m_currentSubList = 0;
            m_lastSubList = qint16(count - 1);
            break;
        }
    }

    if (advanceWalk())
        sendValidOptionsRequest();
    else
        emit dataObtained(m_validsListQualifier);
}

// Copies the floats out before the next reply resets the shared sub-list slot. A rejected reply
// leaves its entry empty.
void BreakerParamsMgr::storeSubList(int headerSlot)
{
    QVector<QVector<float>> &lists = m_slots[headerSlot].lists;
    if (m_currentSubList >= 0 && m_currentSubList < lists.size())
        lists[m_currentSubList] = m_slots[headerSlot + 1].floats;
}

bool BreakerParamsMgr::subListHasNoRanges() const
{
    return kindOf(m_currentSlot) == SubList && m_slots[m_currentSlot - 1].lists.isEmpty();
}

// Moves to the next request and returns false when the walk is over. If header 8 announces three
// sub-lists, the order is 8, then 9 with index 0, 1 and 2, then 10; if it announces none, slot 9
// is emptied and the loop goes on to 10.
bool BreakerParamsMgr::advanceWalk()
{
    for (;;) {
        if (m_currentSlot == kLastSlot || (m_currentSlot == kLastSystemSlot && m_validsListQualifier == 1))
            return false;
        // The empty check matters because the two indexes may still hold values from an earlier
        // header.
        if (kindOf(m_currentSlot) == SubList && m_currentSubList < m_lastSubList
            && !m_slots[m_currentSlot - 1].lists.isEmpty()) {
            ++m_currentSubList;
            return true;
        }
        ++m_currentSlot;
        if (!subListHasNoRanges())
            return true;
        // The header before this slot announced no ranges: there is no
        // sub-list index to ask for, so the slot holds no options this walk.
        m_slots[m_currentSlot] = Slot{};
    }
}
