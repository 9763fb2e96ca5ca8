/*
 * Builds one session in member order: the copied options and the owned host exist before the
 * driver that is given both, the runner comes last over the driver and host, and destruction
 * finishes the driver.
 */
#include "Simulator.h"

namespace VunaSim {

Simulator::Simulator(const SimOptions& options, std::unique_ptr<HostApp> host, EventLog& events)
    : m_options(options), m_pHost(std::move(host)), m_driver(m_options, *m_pHost, events),
      m_runner(m_driver, *m_pHost)
{}

Simulator::~Simulator()
{
    Finish();
}

bool Simulator::Start(std::string& error)
{
    return m_driver.Start(error);
}

void Simulator::Finish()
{
    m_driver.Finish();
}

}  // namespace VunaSim
