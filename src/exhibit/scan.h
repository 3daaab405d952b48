// Exhibit entries and the folder scan with its peek worker.
#pragma once

struct Viewer;

// Asks a running scan worker to stop and waits until it has.
void stopScan(Viewer& viewer);
