// The maker's site, fixed when the page is built (the same setting as the
// program's built-in site base): the avatar frame, the account page and the
// outside links are under it.
export const siteBase = __KIV_SITE_BASE__;
