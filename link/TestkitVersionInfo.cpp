/*
 * Reads the version registers through the shared plain-register form. getVersionInfo installs
 * m_completion as the form's handler, sets up its register control and sends; the completion then
 * leads to readCompleted or to the failure signal.
 */
#include "link/TestkitVersionInfo.h"

#include "bus/ModbusRegisterControl.h"
#include "link/genModbusReadWriteForm.h"

namespace {
constexpr int kReadHoldingRegisters = 3;
}

TestkitVersionInfo::TestkitVersionInfo(QObject *parent)
    : QObject(parent)
{
}

TestkitVersionInfo::~TestkitVersionInfo()
{
    genModbusReadWriteForm *form = genModbusReadWriteForm::instance();
    // The form is shared, so the handler is cleared only if it is still this object's; otherwise
    // another reader would lose its completion. Left in place, it would point to a destroyed
    // member.
    if (form->cmdCompleteHandler == &m_completion)
        form->cmdCompleteHandler = nullptr;
}

void TestkitVersionInfo::getVersionInfo()
{
    genModbusReadWriteForm *form = genModbusReadWriteForm::instance();
    // Handler, function code, count and start register must all be set before sendCmd, which takes
    // no description of the read.
    form->cmdCompleteHandler = &m_completion;
    ModbusRegisterControl *control = form->genModbusAS();
    control->setFunctionCode(kReadHoldingRegisters);
    control->setRegisterCount(kVersionRegisterCount);
    control->setStartRegister(genModbusReadWriteForm::kBaseRegister + kVersionRegisterOffset);
    form->sendCmd(false);
}

void TestkitVersionInfo::readCompleted()
{
    const ModbusRegisterControl &r = *genModbusReadWriteForm::instance()->genModbusAS();
    emit versionInfoObtained(r.registerValue(0), r.registerValue(2), r.registerValue(3), r.registerValue(4),
                             r.registerValue(5), r.registerValue(6), r.registerValue(7));
}

void TestkitVersionInfo::Completion::handleCompletedOK()
{
    m_service.readCompleted();
}

void TestkitVersionInfo::Completion::handleFailedToComplete(int errorCode)
{
    emit m_service.handleFailedToComplete(errorCode);
}
