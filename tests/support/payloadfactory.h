/*
 * Builds the engine's parts as the base factory does but ties three of them to one payload program
 * file. The unpacker is made from that file's path, the settings see it as the running program,
 * and resources are read from its folder.
 */
#pragma once

#include "controllerptr.h"
#include "programfileunpacker.h"

#include "config/installationsettings.h"
#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace testsupport {

// Engine objects that see a payload program as the running program, with the
// caller's command line; resources are read beside the program.
class PayloadFactory : public CEngineFactory
{
public:
    explicit PayloadFactory(QString program, QStringList arguments = QStringList())
        : m_program(std::move(program))
        , m_arguments(std::move(arguments))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<ProgramFileUnpacker>(m_program); }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        // The program comes first, as in argv. For example, program /tmp/p with arguments -q gives
        // /tmp/p -q, and the resource root in that case is /tmp.
        settings->SetArguments(QStringList{m_program} + m_arguments);
        return settings;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        auto handler = CEngineFactory::CreateResourceHandler(unpacker);
        handler->SetRoot(QFileInfo(m_program).absolutePath());
        return handler;
    }
    QString program() const { return m_program; }

private:
    QString m_program;
    QStringList m_arguments;
};

} // namespace testsupport
