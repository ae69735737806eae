#include "engine/rule_tree.h"

// No rules are installed yet: every packet passes the rule layer.
int MatchRuleTree(ZV_CATPURE_DATA_PACKET*, PACKET_ANALYST_CONTEXT*) { return PS_SUCCESS; }
