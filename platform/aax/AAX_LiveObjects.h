// The count of objects that this library made for the host and that are
// still alive; ACFCanUnloadNow allows unloading only at zero. Every object
// handed to the host counts itself up when made and down when destroyed.
#pragma once

// Any thread.
void AAX_ObjectCreated() noexcept;
void AAX_ObjectDestroyed() noexcept;
int AAX_LiveObjectCount() noexcept;
