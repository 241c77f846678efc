// Services of the model tables that lower areas reach through hooks.
#pragma once

// Registers the saved random seed (core_services.origseedvalues).
void model_tables_register_hooks();
