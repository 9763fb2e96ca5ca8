/*
 * Maps ad kinds to and from their lowercase names and picks the campaign id text that answers
 * carry.
 */
#include "Campaign.h"

namespace adserver {

const char* AdKindName(AdKind kind)
{
    switch (kind) {
    case AdKind::Text:
        return "text";
    case AdKind::Image:
        return "image";
    case AdKind::Halvex:
        return "halvex";
    }
    // Reached only for a value outside the three enumerators; it falls back to the text name.
    return "text";
}

bool AdKindFromName(const std::string& name, AdKind& kind)
{
    for (AdKind candidate : {AdKind::Text, AdKind::Image, AdKind::Halvex}) {
        if (name == AdKindName(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

std::string CampaignIdText(const Campaign& campaign)
{
    return campaign.publicId.empty() ? std::to_string(campaign.id) : campaign.publicId;
}

}  // namespace adserver
