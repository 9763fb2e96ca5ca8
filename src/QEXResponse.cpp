/*
 * Frees the current-ad record's four pictures when it is destroyed, and builds its address and
 * detail texts for display. Each empty field is left out together with the separator in front of
 * it.
 */
#include "QEXResponse.h"

#include "vuna/graphics/Bitmap.h"

namespace Tavro {

namespace {

// Takes the pointer by reference so it is nulled after the delete. Deleting null does nothing, so
// a picture that was never loaded is fine here.
void DeleteBitmap(Osp::Graphics::Bitmap*& bitmap)
{
    delete bitmap;
    bitmap = nullptr;
}

}  // namespace

QEXEndUserCheckinResponse::~QEXEndUserCheckinResponse()
{
    DeleteBitmap(m_pBannerBmp);
    DeleteBitmap(m_pLandingPageBmp);
    DeleteBitmap(m_pCouponBmp);
    DeleteBitmap(m_pIconBmp);
}

// For example, address1 "1 Main", city "Springfield" and zip "12345" give "1 Main\nSpringfield,
// 12345".
std::string QEXEndUserCheckinResponse::GetAddress() const
{
    std::string address;
    if (!m_address1.empty()) {
        address += m_address1;
    }
    if (!m_address2.empty()) {
        address += ", ";
        address += m_address2;
    }
    if (!m_addressCity.empty()) {
        address += "\n";
        address += m_addressCity;
    }
    if (!m_addressState.empty()) {
        address += ", ";
        address += m_addressState;
    }
    if (!m_addressZip.empty()) {
        address += ", ";
        address += m_addressZip;
    }
    return address;
}

std::string QEXEndUserCheckinResponse::GetAdDetails() const
{
    const std::string address = GetAddress();
    std::string details;
    // The intro ends with a newline and the next part starts with one, so a blank line separates
    // them.
    if (!m_introText.empty()) {
        details += m_introText;
        details += "\n";
    }
    if (!m_storeFrontName.empty()) {
        details += "\n";
        details += m_storeFrontName;
    }
    if (!address.empty()) {
        details += "\n";
        details += address;
    }
    // At most one phone line is added: the address phone, or, when that is empty, the call
    // action's number.
    if (!m_addressPhone.empty()) {
        details += "\n";
        details += m_addressPhone;
    } else if (!m_actionTypePhoneCall.empty()) {
        details += "\n";
        details += m_actionTypePhoneCall;
    }
    return details;
}

QEXResponse::~QEXResponse() = default;

QEXEndUserActionResponse::~QEXEndUserActionResponse() = default;

}  // namespace Tavro
